// shell_clock_tests.cpp -- the clock hands' angles for a time of day.
#include <gtest/gtest.h>

#include "shell/clock.h"

namespace {

struct HandCase {
    TimeOfDay time;
    int hands;
    float hour, minute, second;  // expected angles of hands 1..3 (0: not set)
};

// Each angle is the exact product t · factor, rounded once to float32.
const HandCase Cases[] = {
    {{11, 59, 59, 0}, 3, -6.283035356f, -6.281439071f, -6.178465545f},
    {{15, 25, 51, 0}, 3, -1.796378844f, -2.707005279f, -5.340707505f},
    {{10, 9, 55, 0}, 3, -5.322523180f, -1.038470755f, -5.759586525f},
    {{0, 0, 59, 0}, 3, -0.008581196f, -0.102974411f, -6.178465545f},
    // two hands: the second one shows the seconds
    {{10, 9, 55, 0}, 2, -5.322523180f, -5.759586525f, 0.0f},
    // one hand: the seconds
    {{10, 9, 55, 0}, 1, -5.759586525f, -1.038470755f, 0.0f},
    // no hand: the seconds are dropped
    {{10, 9, 55, 0}, 0, -5.322523180f, -1.038470755f, 0.0f},
};

TEST(ClockHandAngles, ExactProductsStoredAsFloat) {
    for (const HandCase& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.time.hour << ":" << c.time.minute << ":"
                                        << c.time.second << " hands " << c.hands);
        float angles[3] = {1.0f, 1.0f, 1.0f};
        ClockHandAngles(c.time, c.hands, angles);
        EXPECT_EQ(angles[0], c.hour);
        EXPECT_EQ(angles[1], c.minute);
        EXPECT_EQ(angles[2], c.second);
    }
}

}  // namespace
