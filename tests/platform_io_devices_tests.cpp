// The mouse driver (int 33h) fed by scripts and the host, and the speaker ports with their trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "key_script_support.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/ports.h"
#include "platform/machine/speaker.h"
#include "platform/machine/timing.h"

namespace {

// Drives the emulated mouse and speaker the way a program would, through int 33h calls and port
// writes, and checks what comes back. Mouse input enters from the other side, either from host
// calls or from a key script whose tokens are let in step by step as the program reads. Speaker
// tests write to the timer and gate ports, let the virtual clock run and compare the trace file
// with the expected lines. Mouse, keyboard ring, script, clock and trace are process-wide, so the
// fixtures reset them around each test.
Registers Mouse(uint16_t function) {
    Registers r;
    r.ax = function;
    Interrupt(0x33, r);
    return r;
}

class MouseDriver : public testing::Test {
protected:
    // Enabling interrupts comes last because it opens a window in which waiting input may enter;
    // by then the resets have removed whatever an earlier test left.
    void SetUp() override {
        ResetHostInput();
        ResetKeyboardRing();
        ResetMouse();
        StopVirtualClock();
        EnableInterrupts();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MouseDriver, ResetAnswersPresentWithTwoButtons) {
    Registers r = Mouse(0x0000);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_TRUE(MouseDriverActive());
}

// Host movements add up between readings: 30 + 25 gives 55 and -4 - 6 gives -10. The registers are
// unsigned, so the casts bring back the sign.
TEST_F(MouseDriver, MotionCountersAreSignedAndClearedByReading) {
    Mouse(0x0000);
    HostMouseMotion(30, -4);
    HostMouseMotion(25, -6);
    Registers r = Mouse(0x000B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 55);
    EXPECT_EQ(static_cast<int16_t>(r.dx), -10);
    r = Mouse(0x000B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    HostMouseMotion(40000, -40000);  // saturates instead of wrapping
    r = Mouse(0x000B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 32767);
    EXPECT_EQ(static_cast<int16_t>(r.dx), -32768);
}

TEST_F(MouseDriver, WheelNotchesComeInBhOfTheButtonReading) {
    Mouse(0x0000);
    HostMouseButtons(1);
    HostMouseWheel(-2);
    HostMouseWheel(-1);
    Registers r = Mouse(0x0003);
    // The notches add up to -3, which is 0xFD as a signed byte in BH, and BL holds the button mask
    // with 1 for left.
    EXPECT_EQ(r.bx, 0xFD01);  // three notches away from the user, the left button
    r = Mouse(0x0003);
    EXPECT_EQ(r.bx, 0x0001);  // cleared by reading
    HostMouseButtons(0);
    HostMouseWheel(500);  // saturates at a signed byte
    // 500 is held at 127, so BH is 0x7F; wrapping would have turned it into a negative count.
    EXPECT_EQ(Mouse(0x0003).bx, 0x7F00);
}

// A script token waits until the program has read the one before it. Otherwise press and release
// would both arrive between two readings and the click would be lost, and the two movements would
// merge into 40,20.
TEST_F(MouseDriver, ScriptMotionAndButtonsArriveOneReadingAtATime) {
    Mouse(0x0000);
    TypeKeys("mouse:100,-20 button:left button:none mouse:-60,40 button:both");
    EnableInterrupts();  // a window: the first token
    Registers r = Mouse(0x000B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 100);
    EXPECT_EQ(static_cast<int16_t>(r.dx), -20);
    r = Mouse(0x0003);  // the press comes with the next call
    EXPECT_EQ(r.bx, 1);
    r = Mouse(0x0003);  // ... a click: the button goes up at the following reading
    EXPECT_EQ(r.bx, 0);
    r = Mouse(0x000B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), -60);
    EXPECT_EQ(static_cast<int16_t>(r.dx), 40);
    r = Mouse(0x0003);
    EXPECT_EQ(r.bx, 3);
    EXPECT_TRUE(ScriptExhausted());
}

// No mouse call is made here, so nothing ever reads the tokens. Idle calls let each one go after
// two, which brings Enter into the ring at the fourth call, and the button state set on the way
// remains.
TEST_F(MouseDriver, ScriptStopsWaitingForAMouseNobodyReads) {
    // a program without a mouse unit waits for keys through idle calls
    TypeKeys("mouse:5,5 button:left Enter");
    EnableInterrupts();
    EXPECT_TRUE(KeyboardRingEmpty());
    int idleCalls = 0;
    while (KeyboardRingEmpty() && idleCalls < 10) {
        Registers r;
        Interrupt(0x28, r);
        ++idleCalls;
    }
    EXPECT_EQ(idleCalls, 4);  // two for each mouse token
    EXPECT_EQ(MouseButtons(), 1);
}

TEST_F(MouseDriver, BlockingKeyReadReleasesAWaitingMouseToken) {
    Mouse(0x0000);
    TypeKeys("mouse:48,0 Right");
    Registers r;
    r.ax = 0x0000;
    // The script would stand still if the movement had to be read first, because this call does
    // not return before a key arrives. 0x4D00 is the Right key: scan code 0x4D and no character.
    Interrupt(0x16, r);  // blocks without reading the mouse
    EXPECT_EQ(r.ax, 0x4D00);
}

TEST_F(MouseDriver, HostButtonsAreReported) {
    Mouse(0x0000);
    HostMouseButtons(2);
    EXPECT_EQ(Mouse(0x0003).bx, 2);
    HostMouseButtons(0);
    EXPECT_EQ(Mouse(0x0003).bx, 0);
}

// InstallMouseDriver picks up the environment variable, so it has to run again after each change.
// The second half of the test puts the driver back, as later tests in the same process expect a
// mouse.
TEST(InstallMouseDriver, WithoutMouseResetAnswersZero) {
    setenv("KUBOLUX_MOUSE", "none", 1);
    InstallMouseDriver();
    ResetMouse();
    Registers r = Mouse(0x0000);
    EXPECT_EQ(r.ax, 0);
    EXPECT_FALSE(MouseDriverActive());
    ResetHostInput();
    TypeKeys("mouse:5,5 Enter");  // nothing to wait for without a mouse
    // A single window is enough for both tokens: the movement is passed over and Enter lands in
    // the ring.
    EnableInterrupts();
    EXPECT_EQ(KeyboardRingCount(), 1);
    ResetKeyboardRing();
    ResetHostInput();
    unsetenv("KUBOLUX_MOUSE");
    InstallMouseDriver();
    EXPECT_EQ(Mouse(0x0000).ax, 0xFFFF);
    ResetMouse();
}

// ---- speaker -----------------------------------------------------------------

class SpeakerPorts : public testing::Test {
protected:
    // The trace path must be in the environment before OpenTrace looks for it, and it contains the
    // test name so that tests do not share a file. The virtual clock makes tone lengths exact,
    // independent of the speed of the host.
    void SetUp() override {
        path = testing::TempDir() + "/speaker_trace_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        setenv("KUBOLUX_TRACE", path.c_str(), 1);
        std::string error;
        ASSERT_TRUE(OpenTrace(error)) << error;
        ASSERT_TRUE(StartVirtualClock("10:00:00", error)) << error;
        ResetSpeaker();
    }
    // With the variable unset, OpenTrace closes the current trace and opens none, so the file can
    // then be removed.
    void TearDown() override {
        unsetenv("KUBOLUX_TRACE");
        std::string error;
        OpenTrace(error);  // closes the file
        StopVirtualClock();
        std::remove(path.c_str());
    }
    // Reads the file while the trace is still open, so these tests also depend on lines reaching
    // the file as soon as a tone ends.
    std::string TraceText() {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

// What the clock animation does: square wave, divisor, gate on, busy wait, gate back.
void Tone(uint16_t divisor, uint32_t ms) {
    // 0xB6 selects timer channel 2 with the low byte of the divisor first and the high byte
    // second; 12000 is 0x2EE0 and goes out as 0xE0, then 0x2E.
    OutPort(0x43, 0xB6);
    OutPort(0x42, divisor & 0xFF);
    OutPort(0x42, divisor >> 8);
    uint8_t old = InPort(0x61);
    // Bits 0 and 1 are the timer gate and the speaker output, and both must be set for sound. The
    // other bits keep their value, and writing the old value back ends the tone.
    OutPort(0x61, old | 3);
    Delay(ms);
    OutPort(0x61, old);
}

TEST_F(SpeakerPorts, EachToneIsTracedWithDivisorAndLength) {
    const struct {
        // The last entry has no delay at all and must still leave a line, with length 0.
        uint16_t divisor;
        uint32_t ms;
    } tones[] = {{96, 2}, {8000, 33}, {12000, 66}, {65535, 0}};
    std::string expected;
    for (const auto& t : tones) {
        Tone(t.divisor, t.ms);
        expected += "tone " + std::to_string(t.divisor) + " " + std::to_string(t.ms) + "\n";
    }
    Bell();
    expected += "bell\n";
    EXPECT_EQ(TraceText(), expected);
}

// The divisor is a valid 96 and time passes with one bit set, so the missing second bit is the
// sole reason for the empty trace.
TEST_F(SpeakerPorts, OneGateBitAloneMakesNoTone) {
    OutPort(0x43, 0xB6);
    OutPort(0x42, 0x60);
    OutPort(0x42, 0x00);
    OutPort(0x61, 0x01);
    Delay(10);
    OutPort(0x61, 0x00);
    OutPort(0x61, 0x02);
    OutPort(0x61, 0x00);
    EXPECT_EQ(TraceText(), "");
    EXPECT_EQ(InPort(0x61), 0x00);
}

TEST_F(SpeakerPorts, NewDivisorWhileSoundingStartsANewTone) {
    Tone(1000, 5);
    OutPort(0x43, 0xB6);
    OutPort(0x42, 0xD0);
    OutPort(0x42, 0x07);  // 2000
    OutPort(0x61, 3);
    Delay(4);
    // The gate stays open here. The new divisor closes the running tone at 4 ms and starts the
    // next, which lasts the 6 ms until the gate closes.
    OutPort(0x43, 0xB6);
    OutPort(0x42, 0xB8);
    OutPort(0x42, 0x0B);  // 3000
    Delay(6);
    OutPort(0x61, 0);
    EXPECT_EQ(TraceText(), "tone 1000 5\ntone 2000 4\ntone 3000 6\n");
}

}  // namespace
