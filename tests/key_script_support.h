// key_script_support.h -- typing a key script into the program under test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_input.h"

// Appends the script's tokens to the running key script (fails the test on a bad token).
inline void TypeKeys(const std::string& script) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, tokens, error)) << error;
    AppendScript(tokens);
}
