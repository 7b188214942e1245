// graphics_mode_fixture.h -- a graphics test in a card's mode on the emulated PC.
//
// `GraphicsModeTest` enters the mode (support/card_mode.h) and leaves graphics
// mode on tear-down.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "support/card_mode.h"

class GraphicsModeTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (entered) LeaveGraphicsMode();
    }
    // Enters the card's mode of this geometry and depth; fails the test when it cannot.
    void Enter(int cardIndex, int width, int height, int bits, uint8_t logicalBits) {
        ASSERT_TRUE(SelectCardMode(cardIndex, width, height, bits))
            << "no " << width << "x" << height << " row of " << bits << " bits";
        entered = EnterGraphicsMode(logicalBits);
        ASSERT_TRUE(entered) << LastErrorText;
    }
    bool entered = false;
};
