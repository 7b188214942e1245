// The BIOS keyboard ring, int 16h, int 28h, the typist of key scripts, and the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "key_script_support.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/timing.h"

namespace {

// Acts as a program reading keys through int 16h and idling through int 28h, while a script, the
// host or the program itself supplies the keys. Input waits outside until an interrupt window
// opens, then goes into the ring in the BIOS data area, from which the calls read it. On the
// virtual clock, waits, polls and idle calls move time by fixed amounts, so results are exact and
// repeatable. The last tests check picture pacing and the strict parsing of numbers and times.
// Script, ring, clock, interrupt flag and ExitProc are process-wide, hence the clean-up before and
// after each keyboard test.
void CleanPc() {
    ResetHostInput();
    ResetKeyboardRing();
    ResetMouse();
    StopVirtualClock();
    EnableInterrupts();
    ExitProc = nullptr;
}

// Blocks until a key is there and removes it from the ring. While it waits it lets script keys in,
// and when the script has nothing left it ends the program instead of waiting forever.
uint16_t ReadKey() {
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x16, r);
    return r.ax;
}

// 01h: the waiting word, or 0 with ZF set.
uint16_t PeekKey() {
    // An empty ring is reported by the zero flag, not by the word. A poll also opens an interrupt
    // window when interrupts are enabled, so it can bring in the key it then reports.
    Registers r;
    r.ax = 0x0100;
    Interrupt(0x16, r);
    return (r.flags & FlagZero) ? 0 : r.ax;
}

// The idle call is the other place where a waiting program lets input in. Unlike a poll, it can
// end the program once the script is used up.
void Idle() {
    Registers r;
    Interrupt(0x28, r);
}

// Reads the ring pointers straight from emulated memory, bypassing the ring functions, so the
// tests check the layout a DOS program would see.
uint16_t BdaWord(uint16_t offset) {
    return ReadWord(RealAddress(BiosDataSegment, offset));
}

class KeyboardService : public testing::Test {
protected:
    void SetUp() override { CleanPc(); }
    void TearDown() override { CleanPc(); }
};

// The ring has 16 word slots from offset 0x1E to 0x3D. Head equal to tail means empty, so one slot
// must stay free and 15 keys fit.
TEST_F(KeyboardService, RingHoldsFifteenKeysAndWraps) {
    EXPECT_EQ(BdaWord(BiosKbdHead), 0x1E);
    EXPECT_EQ(BdaWord(BiosKbdTail), 0x1E);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(KeyboardRingPush(0x1000 + i)) << i;
    EXPECT_FALSE(KeyboardRingPush(0x2000));  // full: lost
    EXPECT_EQ(KeyboardRingCount(), 15);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 0x1000 + i);
    // Fifteen words of two bytes move the head by 0x1E, from 0x1E to 0x3C, the last slot.
    EXPECT_EQ(BdaWord(BiosKbdHead), 0x3C);
    // the next word goes into the last slot, the tail wraps to the start
    EXPECT_TRUE(KeyboardRingPush(0x3001));
    EXPECT_EQ(BdaWord(BiosKbdTail), 0x1E);
    EXPECT_TRUE(KeyboardRingPush(0x3002));
    EXPECT_EQ(KeyboardRingCount(), 2);
    EXPECT_EQ(ReadWord(RealAddress(BiosDataSegment, 0x3C)), 0x3001);
    EXPECT_EQ(PeekKey(), 0x3001);
    EXPECT_EQ(ReadKey(), 0x3001);
    EXPECT_EQ(ReadKey(), 0x3002);
    // The second key was stored at 0x1E after the wrap, so reading it leaves the head at 0x20.
    EXPECT_EQ(BdaWord(BiosKbdHead), 0x20);
    EXPECT_TRUE(KeyboardRingEmpty());
}

TEST_F(KeyboardService, PeekLeavesTheKeyAndSetsZeroFlagWhenEmpty) {
    EXPECT_EQ(PeekKey(), 0);
    KeyboardRingPush(0x1C0D);
    EXPECT_EQ(PeekKey(), 0x1C0D);
    EXPECT_EQ(PeekKey(), 0x1C0D);
    Registers r;
    // 11h and 10h are the enhanced forms of 01h and 00h: the first leaves the key in the ring and
    // the second takes it out.
    r.ax = 0x1100;  // enhanced alias
    Interrupt(0x16, r);
    EXPECT_EQ(r.flags & FlagZero, 0);
    EXPECT_EQ(r.ax, 0x1C0D);
    r.ax = 0x1000;
    Interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_TRUE(KeyboardRingEmpty());
}

TEST_F(KeyboardService, ProgramsSeeTheRingThroughTheBiosDataArea) {
    // a program appends by hand, as the clock animation does
    uint16_t tail = BdaWord(BiosKbdTail);
    // The word is stored before the tail moves, so the ring never shows a slot that has not been
    // filled. The tail is at the start of the ring after the reset, so adding 2 needs no wrap.
    WriteWord(RealAddress(BiosDataSegment, tail), 0x011B);
    WriteWord(RealAddress(BiosDataSegment, BiosKbdTail), tail + 2);
    EXPECT_EQ(ReadKey(), 0x011B);
}

// The poll brings in just the first key, and the next one follows when the ring is empty again.
// Keystroke words hold the scan code in the high byte and the character in the low byte: 0x1E61 is
// key 0x1E with "a".
TEST_F(KeyboardService, ScriptKeysEnterOneAtATime) {
    TypeKeys("\"ab\" Enter");
    EXPECT_EQ(PeekKey(), 0x1E61);
    EXPECT_EQ(KeyboardRingCount(), 1);
    EXPECT_EQ(ReadKey(), 0x1E61);
    EXPECT_EQ(ReadKey(), 0x3062);
    EXPECT_EQ(ReadKey(), 0x1C0D);
    EXPECT_TRUE(ScriptExhausted());
}

// A script key enters an empty ring only, so the key typed ahead is read first and Esc comes in
// with the second read.
TEST_F(KeyboardService, ScriptWaitsWhileTheRingHoldsAKey) {
    TypeKeys("Esc");
    KeyboardRingPush(0x1C0D);  // typed ahead
    EXPECT_EQ(PeekKey(), 0x1C0D);
    EXPECT_EQ(KeyboardRingCount(), 1);
    EXPECT_EQ(ReadKey(), 0x1C0D);
    EXPECT_EQ(ReadKey(), 0x011B);
}

// Three possible windows are tried with interrupts disabled, and neither the script key nor the
// host key may get in. Both stay pending and arrive once interrupts are enabled.
TEST_F(KeyboardService, NoKeyEntersWhileInterruptsAreDisabled) {
    TypeKeys("Enter");
    HostKey(0x3920);
    DisableInterrupts();
    InterruptWindow();
    EXPECT_EQ(PeekKey(), 0);  // a poll is no window either while disabled
    Idle();
    EXPECT_TRUE(KeyboardRingEmpty());
    EnableInterrupts();  // the window: the host key comes in, the script key waits for an empty
                         // ring
    EXPECT_EQ(KeyboardRingCount(), 1);
    EXPECT_EQ(ReadKey(), 0x3920);
    EXPECT_EQ(ReadKey(), 0x1C0D);
}

// If the read kept interrupts disabled, no key could enter and it would wait forever. It opens
// them for the wait and puts the caller's setting back before returning.
TEST_F(KeyboardService, BlockingReadEnablesInterruptsAndRestoresTheFlag) {
    TypeKeys("Tab");
    DisableInterrupts();
    EXPECT_EQ(ReadKey(), 0x0F09);
    EXPECT_FALSE(InterruptsEnabled());
}

TEST_F(KeyboardService, ShotIsTakenWhenTheRingIsEmptyAfterTheKeyBefore) {
    std::string path = testing::TempDir() + "/kbd_shot_after_enter.png";
    // A picture left by an earlier run would make the later check for existence pass.
    std::filesystem::remove(path);
    TypeKeys("Enter shot:" + path + " Esc");
    EXPECT_EQ(PeekKey(), 0x1C0D);
    // Enter has left the ring, but the program has not yet reacted to it. The shot therefore waits
    // for the next keyboard call, when the program has had the chance to draw its answer.
    EXPECT_EQ(ReadKey(), 0x1C0D);
    EXPECT_FALSE(std::filesystem::exists(path));  // the program has not come back yet
    EXPECT_EQ(PeekKey(), 0x011B);                 // picture first, then the next key
    EXPECT_TRUE(std::filesystem::exists(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char magic[4] = {};
    EXPECT_EQ(std::fread(magic, 1, 4, f), 4u);
    std::fclose(f);
    // A PNG file has the letters P, N and G in bytes 1 to 3 of its signature.
    EXPECT_EQ(magic[1], 'P');
    EXPECT_EQ(magic[2], 'N');
    EXPECT_EQ(magic[3], 'G');
}

// Host keys do not wait for an empty ring as script keys do: one window takes both.
TEST_F(KeyboardService, HostKeysEnterAtTheNextWindow) {
    HostKey(0x1E61);
    HostKey(0x3062);
    EXPECT_TRUE(KeyboardRingEmpty());
    InterruptWindow();
    EXPECT_EQ(KeyboardRingCount(), 2);
}

// Three characters come through: "a", "Ä" as byte 0x8E with the scan code of its key, and the
// space. The euro sign has no code page 437 byte, and the smiley is the glyph of a control code.
TEST_F(KeyboardService, HostTextTypesItsCodePage437Characters) {
    HostText("aÄ€\x01☺ ");  // no byte, control character, control glyph: dropped
    InterruptWindow();
    EXPECT_EQ(ReadKey(), 0x1E61);
    EXPECT_EQ(ReadKey(), 0x288E);
    EXPECT_EQ(ReadKey(), 0x3920);
    EXPECT_TRUE(KeyboardRingEmpty());
}

// ---- the end of the script --------------------------------------------------

void OlderHandler() {
    std::fprintf(stderr, "older(%d)\n", ExitCode);
}
// Holds the handler that was installed before NewerHandler, so that the newer one can pass the
// exit on to it.
ExitHandler SavedBeforeNewer = nullptr;
void NewerHandler() {
    std::fprintf(stderr, "newer ");
    // Putting the saved handler back into ExitProc is what makes the older one run next; the
    // expected text "newer older(255)" shows both the order and the exit code.
    ExitProc = SavedBeforeNewer;
}

void InstallTwoHandlers() {
    // Each handler has to be saved before the next replaces it, or the chain would lose its older
    // end.
    ExitProc = OlderHandler;
    SavedBeforeNewer = ExitProc;
    ExitProc = NewerHandler;
}

// The block runs in a child process, so its handlers and its exit do not touch the test program.
// Codes 3 and 4 tell apart a wrong first key and a second read that came back, where 255 is
// expected.
TEST_F(KeyboardService, ExhaustedScriptEndsAWaitingProgramAsCtrlBreak) {
    EXPECT_EXIT(
        {
            InstallTwoHandlers();
            TypeKeys("Enter");
            if (ReadKey() != 0x1C0D) std::_Exit(3);
            ReadKey();
            std::_Exit(4);
        },
        testing::ExitedWithCode(255), "newer older\\(255\\)");
}

// No key ever comes, so the loop can end only from inside a call. Polling alone does not end a
// program, so it is the idle call that does it.
TEST_F(KeyboardService, ExhaustedScriptEndsTheIdleLoopToo) {
    EXPECT_EXIT(
        {
            InstallTwoHandlers();
            while (PeekKey() == 0) Idle();
            std::_Exit(4);
        },
        testing::ExitedWithCode(255), "newer older\\(255\\)");
}

// The break takes effect even in a poll, which would otherwise return at once, and the "y" behind
// it is never delivered.
TEST_F(KeyboardService, ScriptCtrlBreakHaltsAtTheNextKeyboardCall) {
    EXPECT_EXIT(
        {
            InstallTwoHandlers();
            TypeKeys("\"x\" Ctrl+Break \"y\"");
            if (ReadKey() != 0x2D78) std::_Exit(3);
            PeekKey();
            std::_Exit(4);
        },
        testing::ExitedWithCode(255), "newer older");
}

TEST_F(KeyboardService, PollingAloneDoesNotEndTheProgram) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(PeekKey(), 0);
}

// ---- waits and the virtual clock ---------------------------------------------

TEST_F(KeyboardService, BlockingReadJumpsToTheEndOfAScriptWait) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("12:00:00", error)) << error;
    TypeKeys("wait:1500 Enter wait:250 Esc");
    // Instead of sleeping, the blocking read moves the virtual clock straight to the moment the
    // wait is over.
    EXPECT_EQ(ReadKey(), 0x1C0D);
    EXPECT_EQ(ElapsedMilliseconds(), 1500u);
    Delay(100);  // the program works for 100 ms: part of the next wait
    // The wait of 250 ms began when Enter came in at 1500, and the program has used 100 ms of it.
    // The read adds the remaining 150, so Esc arrives at 1750.
    EXPECT_EQ(ReadKey(), 0x011B);
    EXPECT_EQ(ElapsedMilliseconds(), 1750u);
    TimeOfDay t = GetTime();
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 75);
}

TEST_F(KeyboardService, PollsAndIdleCallsAdvanceTheVirtualClock) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("08:30:00", error)) << error;
    TypeKeys("wait:100 Enter Esc");
    int emptyPolls = 0;
    while (PeekKey() == 0) ++emptyPolls;
    // The clock reaches 100 ms with the tenth empty poll. The eleventh finds Enter and adds no
    // time, so 100 is still the value read below.
    EXPECT_EQ(emptyPolls, 10);  // 10 ms each
    EXPECT_EQ(ElapsedMilliseconds(), 100u);
    ReadKey();
    Idle();  // Esc comes in; the call still counts
    EXPECT_EQ(ElapsedMilliseconds(), 110u);
    EXPECT_EQ(ReadKey(), 0x011B);
}

// The defaulted comparison covers all fields, so two runs are equal only if each key came at the
// same time with the same clock reading.
struct Arrival {
    uint64_t elapsed;
    uint16_t second, hundredths;
    uint16_t word;
    friend bool operator==(const Arrival&, const Arrival&) = default;
};

// Key arrivals and the clock of one scripted run.
std::vector<Arrival> ScriptedRun() {
    // Cleaning up here, and not just in the fixture, gives the second run the same starting state
    // as the first.
    CleanPc();
    std::string error;
    EXPECT_TRUE(StartVirtualClock("23:59:59", error));
    TypeKeys("\"a\" wait:250 \"bc\" wait:1040 Esc");
    std::vector<Arrival> seen;
    while (seen.size() < 4) {
        // Steps of 7 ms do not line up with the 10 ms of a poll or idle call, so the keys arrive
        // at uneven times that still have to repeat exactly.
        Delay(7);
        if (PeekKey() == 0) {
            Idle();
            continue;
        }
        uint16_t word = ReadKey();
        TimeOfDay t = GetTime();
        seen.push_back({ElapsedMilliseconds(), t.second, t.hundredths, word});
    }
    return seen;
}

TEST_F(KeyboardService, VirtualClockRunsAreIdentical) {
    std::vector<Arrival> first = ScriptedRun();
    std::vector<Arrival> second = ScriptedRun();
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].word, 0x1E61);
    EXPECT_EQ(first[3].word, 0x011B);
    EXPECT_GE(first[1].elapsed - first[0].elapsed, 250u);
    EXPECT_EQ(first[0].second, 59);
    // The two waits add up to 1290 ms, which carries a clock started at 23:59:59 over midnight
    // into the first seconds of the new day.
    EXPECT_LT(first[3].second, 2);  // past midnight
}

TEST(GetTime, PollingTheVirtualClockReachesTheNextSecond) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("10:00:59", error));
    int calls = 0;
    while (GetTime().second == 59) ++calls;
    // Each reading moves the clock by 1 ms first. The readings from 59.001 to 59.999 are counted,
    // and the thousandth shows the new minute. Without this step a loop polling the time would
    // never end.
    EXPECT_EQ(calls, 999);
    TimeOfDay t = GetTime();
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 1);
    StopVirtualClock();
}

// At 10 pictures a second they are 100 ms apart. Work counts towards the gap: after 30 ms the call
// waits 70, until 200. A picture that is late at 450 does not wait, and the next is due at 550,
// counted from the late one and not from the old 500.
TEST(PacePicture, HoldsPicturesToTheSpeedOnTheVirtualClock) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("10:00:00", error));
    ASSERT_TRUE(SetPictureSpeed("10", error)) << error;
    const struct {
        uint32_t work;      // ms the program spends before the picture
        uint64_t expected;  // ElapsedMilliseconds after PacePicture
    } pictures[] = {{0, 0}, {0, 100}, {30, 200}, {250, 450}, {0, 550}};
    for (const auto& p : pictures) {
        Delay(p.work);
        PacePicture();
        EXPECT_EQ(ElapsedMilliseconds(), p.expected);
    }
    // Speed 0 switches the holding off, so the two pictures take no time.
    ASSERT_TRUE(SetPictureSpeed("0", error));
    PacePicture();
    PacePicture();
    EXPECT_EQ(ElapsedMilliseconds(), 550u);
    for (const char* bad : {"", "-1", "fast", "30fps"})
        EXPECT_FALSE(SetPictureSpeed(bad, error)) << bad;
    SetPictureSpeedValue(-1);
    StopVirtualClock();
}

TEST(SetPictureSpeed, AnyNumberOfDigitsWithoutOverflow) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("10:00:00", error));
    ASSERT_TRUE(SetPictureSpeed("0000000000000010", error)) << error;  // leading zeros: 10
    PacePicture();
    PacePicture();
    EXPECT_EQ(ElapsedMilliseconds(), 100u);
    // This is the largest signed 32-bit value; one more is refused, and so is a leading plus sign.
    EXPECT_TRUE(SetPictureSpeed("2147483647", error));
    for (const char* bad : {"2147483648", "9999999999", "99999999999999999999999999999999", "+5"}) {
        EXPECT_FALSE(SetPictureSpeed(bad, error)) << bad;
        EXPECT_NE(error.find("KUBOLUX_SPEED"), std::string::npos) << bad;
    }
    SetPictureSpeedValue(-1);
    StopVirtualClock();
}

// A number must fill the whole text and lie in the range, both ends included. Leading zeros do not
// count against the length, and a sign, plus or minus, is accepted only where allowSign is set.
// Values are chosen at the limits and just beyond them.
TEST(ParseDecimal, RangeSignAndLengthAreCheckedWithoutOverflow) {
    const struct {
        const char* text;
        int64_t lo, hi;
        bool allowSign;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", 0, 10, false, true, 0},
        {"010", 0, 10, false, true, 10},
        {"011", 0, 10, false, false, 0},
        {"-32768", -32768, 32767, true, true, -32768},
        {"-32769", -32768, 32767, true, false, 0},
        {"+32767", -32768, 32767, true, true, 32767},
        {"-5", -32768, 32767, false, false, 0},
        {"-0", 0, 5, true, true, 0},
        {"-1", 0, 5, true, false, 0},
        {"9223372036854775807", 0, INT64_MAX, false, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, false, false, 0},
        {"-9223372036854775807", -INT64_MAX, 0, true, true, -INT64_MAX},
        {"184467440737095516160", 0, INT64_MAX, false, false, 0},
        {"00000000000000000000000000000000000042", 0, 100, false, true, 42},
        {"45", 0, 3, false, false, 0},
        {"18446744073709551618", 0, 3, false, false, 0},  // 2 modulo 2^64
        {"", 0, 5, true, false, 0},
        {"-", 0, 5, true, false, 0},
        {"1 ", 0, 5, true, false, 0},
        {" 1", 0, 5, true, false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(ParseDecimal(c.text, c.lo, c.hi, c.allowSign, value), c.ok) << c.text;
        // A rejected text must leave 0 here, so no partly read number may remain in value.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The format is fixed at HH:MM:SS with two digits per part, colons between them and nothing
// behind. The message has to name the setting, so that a user knows which one to correct.
TEST(StartVirtualClock, RejectsMalformedTimes) {
    for (const char* bad :
         {"", "12:00", "24:00:00", "12:60:00", "12:00:60", "1:00:00", "12-00-00", "12:00:00x"}) {
        std::string error;
        EXPECT_FALSE(StartVirtualClock(bad, error)) << bad;
        EXPECT_NE(error.find("KUBOLUX_CLOCK"), std::string::npos);
    }
    std::string error;
    EXPECT_TRUE(StartVirtualClock("00:00:00", error));
    StopVirtualClock();
}

}  // namespace
