// test_main.cpp -- every test program's main: the platform set up once, then the tests.
#include <gtest/gtest.h>

#include "platform/host/platform_setup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetUpPlatform();
    return RUN_ALL_TESTS();
}
