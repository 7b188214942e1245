// key_script_fuzz.cpp -- ParseKeyScript on any text: tokens or a message, nothing else.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptToken> tokens;
    std::string error;
    const bool ok = ParseKeyScript(script, tokens, error);
    // a refused script names its problem and adds nothing
    if (!ok && (error.empty() || !tokens.empty())) __builtin_trap();
    return 0;
}
