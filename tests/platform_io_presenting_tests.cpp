// When an interactive display is asked to show the screen: only after a change,
// and a program waiting for keys sleeps in the backend's wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/timing.h"

namespace {

struct FakeWindowState {
    int waits = 0;
    uint64_t waitedMs = 0;
} Fake;

bool StartFake(std::string&) {
    return true;
}
void Nothing() {}
void FakeWait(uint32_t ms) {
    ++Fake.waits;
    Fake.waitedMs += ms;
    SleepHost(1);  // host time passes, so the 60 Hz rhythm lets a picture through
}

const DisplayBackend FakeWindow = {
    .name = "fake",
    .interactive = true,
    .start = StartFake,
    .stop = Nothing,
    .present = Nothing,
    .pump = Nothing,
    .wait = FakeWait,
};

void PeekAndIdle() {
    Registers peek;
    peek.ax = 0x0100;
    Interrupt(0x16, peek);
    Registers idle;
    Interrupt(0x28, idle);
}

// A title menu at rest for one virtual second: it peeks and idles.
void IdleForAVirtualSecond() {
    uint64_t end = ElapsedMilliseconds() + 1000;
    while (ElapsedMilliseconds() < end) PeekAndIdle();
}

class Presenting : public testing::Test {
protected:
    void SetUp() override {
        ResetHostInput();
        ResetKeyboardRing();
        EnableInterrupts();
        std::string error;
        ASSERT_TRUE(StartVirtualClock("12:00:00", error));
        Fake = FakeWindowState{};
    }
    void TearDown() override {
        UseDisplayForTests(HeadlessDisplay);
        StopVirtualClock();
    }
};

TEST_F(Presenting, IdleMenuPresentsNothingOverAVirtualSecond) {
    UseDisplayForTests(FakeWindow);
    PresentNow();  // the first picture
    uint64_t shown = PresentCount();
    IdleForAVirtualSecond();
    EXPECT_EQ(PresentCount(), shown);
    // every pause of the wait went to the backend's wait, which wakes on input
    EXPECT_GE(Fake.waits, 50);
    EXPECT_GE(Fake.waitedMs, 500u);
}

TEST_F(Presenting, ChangeOfTheScreenIsPresentedOnce) {
    UseDisplayForTests(FakeWindow);
    PresentNow();
    uint64_t shown = PresentCount();
    WriteByte(0xB8000, 'A');  // a character on the text screen
    IdleForAVirtualSecond();
    EXPECT_EQ(PresentCount(), shown + 1);
    // a port write (the DAC) counts as a change too
    OutPort(0x3C8, 1);
    OutPort(0x3C9, 63);
    IdleForAVirtualSecond();
    EXPECT_EQ(PresentCount(), shown + 2);
}

TEST_F(Presenting, PicturesWithoutChangePresentNothing) {
    UseDisplayForTests(FakeWindow);
    PresentNow();
    uint64_t shown = PresentCount();
    SetPictureSpeedValue(0);
    PacePicture();
    PacePicture();
    EXPECT_EQ(PresentCount(), shown);
    WriteByte(0xB8002, 'B');
    PacePicture();
    EXPECT_EQ(PresentCount(), shown + 1);
}

TEST_F(Presenting, HeadlessNeverPresentsNorWaits) {
    UseDisplayForTests(HeadlessDisplay);
    uint64_t shown = PresentCount();
    WriteByte(0xB8000, 'C');
    AppendScript(
        {ScriptToken{}, ScriptToken{}});  // keys, so the idle call does not end the program
    for (int i = 0; i < 20; ++i) PeekAndIdle();
    PacePicture();
    EXPECT_EQ(PresentCount(), shown);
    EXPECT_EQ(Fake.waits, 0);
}

}  // namespace
