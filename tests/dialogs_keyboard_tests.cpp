// Keyboard unit over the BIOS ring, and the mouse turned into keystrokes.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "dialogs/text/keyboard.h"
#include "dialogs/text/mouse_keys.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

namespace {

// The ring's head and tail are themselves offsets into this segment, so a pointer read here can be
// passed straight back in to fetch the key word it points at.
uint16_t Bios(uint16_t offset) {
    return ReadWord(RealAddress(BiosDataSegment, offset));
}
void SetBios(uint16_t offset, uint16_t v) {
    WriteWord(RealAddress(BiosDataSegment, offset), v);
}

// Puts `words` into the ring starting at offset `head`.
void FillRing(uint16_t head, const std::vector<uint16_t>& words) {
    // With no words the tail ends up equal to the head, which is how an empty ring looks. At most
    // 15 words may be passed, because a 16th would bring the tail round to the head again.
    SetBios(BiosKbdHead, head);
    uint16_t tail = head;
    for (uint16_t w : words) {
        SetBios(tail, w);
        tail += 2;
        // With head 0x3C and two words, the first goes to 0x3C, the tail wraps to 0x1E, the second
        // lands there and the tail ends at 0x20.
        if (tail == BiosKbdBufferEnd) tail = BiosKbdBufferStart;
    }
    SetBios(BiosKbdTail, tail);
}

std::vector<uint16_t> RingContents() {
    std::vector<uint16_t> words;
    // Walks a copy of the head, so looking at the ring takes no key out of it and tests may call
    // this repeatedly.
    for (uint16_t p = Bios(BiosKbdHead); p != Bios(BiosKbdTail);) {
        words.push_back(Bios(p));
        p += 2;
        if (p == BiosKbdBufferEnd) p = BiosKbdBufferStart;
    }
    return words;
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        FillRing(BiosKbdBufferStart, {});
        // This global lies outside the ring, so emptying the ring alone would let it carry over
        // from one test to the next.
        PendingScanCode = 0;
    }
};

}  // namespace

TEST_F(Keyboard, DropTypeAheadKeepsTheOldest) {
    struct Case {
        uint16_t head;
        int count;
    };
    // a plain ring and rings wrapped at every place the tail can stand
    for (Case c : {Case{0x1E, 5}, Case{0x38, 5}, Case{0x3C, 2}, Case{0x3A, 15}, Case{0x20, 1}}) {
        std::vector<uint16_t> words;
        // Consecutive values make the survivor identifiable. Head 0x3A with 15 words is the full
        // ring: 0x3A, 0x3C, then 0x1E to 0x36, with the tail at 0x38 just before the head.
        for (int i = 0; i < c.count; ++i) words.push_back(static_cast<uint16_t>(0x1E61 + i));
        FillRing(c.head, words);
        KbdDropTypeAhead();
        EXPECT_EQ(RingContents(), std::vector<uint16_t>{0x1E61}) << "head " << c.head;
    }
}

TEST_F(Keyboard, PushKeyWrapsAndDropsWhenFull) {
    FillRing(0x3A, {});
    // Only 15 of the 20 keys fit, 0x1000 to 0x100E; the last five are dropped and do not overwrite
    // older ones.
    for (int i = 0; i < 20; ++i) PushKey(static_cast<uint16_t>(0x1000 + i));
    std::vector<uint16_t> words = RingContents();
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.front(), 0x1000);
    EXPECT_EQ(words.back(), 0x100E);
}

TEST_F(Keyboard, PeekLeavesTheKey) {
    EXPECT_EQ(KbdPeekKey(), 0);
    FillRing(0x3C, {0x1C0D, 0x011B});
    EXPECT_EQ(KbdPeekKey(), 0x1C0D);
    EXPECT_EQ(RingContents().size(), 2u);
}

TEST_F(Keyboard, ExtendedKeyComesAsZeroThenScanCode) {
    // A zero low byte marks an extended key: 0x4800 is read as 0 and then 0x48, while 0x1E61 gives
    // its low byte 0x61, 'a', in a single read.
    FillRing(0x1E, {0x4800, 0x1E61});
    EXPECT_TRUE(KbdKeyPressed());
    EXPECT_EQ(KbdReadKey(), 0);
    EXPECT_EQ(KbdReadKey(), 0x48);
    EXPECT_EQ(KbdReadKey(), 'a');
    EXPECT_FALSE(KbdKeyPressed());
}

// A mouse driver that plays back button states and motion, one entry per call.
namespace {

struct MousePlayback {
    std::deque<uint16_t> buttons;            // answers of function 03h (last one repeats)
    std::deque<std::pair<int, int>> motion;  // answers of function 0Bh (then 0, 0)
    bool present = true;
};
MousePlayback playback;

// Stands in for the int 33h driver and answers in the caller's registers.
void FakeMouse(Registers& r) {
    switch (r.ax) {
        case 0x0000:
            r.ax = playback.present ? 0xFFFF : 0;
            r.bx = 2;
            break;
        case 0x0003:
            r.bx = playback.buttons.empty() ? 0 : playback.buttons.front();
            // The last state stays queued, so a script ending in 3 means the buttons remain held
            // however often they are read.
            if (playback.buttons.size() > 1) playback.buttons.pop_front();
            break;
        case 0x000B:
            if (playback.motion.empty()) {
                r.cx = 0;
                r.dx = 0;
                break;
            }
            // Negative motion travels as a 16-bit two's complement count, -200 as 0xFF38.
            r.cx = static_cast<uint16_t>(playback.motion.front().first);
            r.dx = static_cast<uint16_t>(playback.motion.front().second);
            playback.motion.pop_front();
            break;
        default:
            break;
    }
}

class MouseKeysTest : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        previous = GetInterruptVector(0x33);
        SetInterruptVector(0x33, FakeMouse);
        playback = {};
        MouseKeys = {};
    }
    void TearDown() override {
        // Runs even when a test never installed the hook, has already removed it or stopped at a
        // failed assertion, so removal must tolerate being called without an installation.
        MouseKeysRemove();
        SetInterruptVector(0x33, previous);
    }
    // Polls directly, without the int 16h hook. The ring is not emptied first, so a test calling
    // this twice must clear it in between or see the earlier keys again.
    std::vector<uint16_t> Poll(std::vector<uint16_t> buttons,
                               std::vector<std::pair<int, int>> motion) {
        playback.buttons.assign(buttons.begin(), buttons.end());
        playback.motion.assign(motion.begin(), motion.end());
        PollMouse();
        return RingContents();
    }
    InterruptHandler previous = nullptr;
};

}  // namespace

TEST_F(MouseKeysTest, MotionBecomesCursorKeys) {
    struct Case {
        int dx, dy;
        std::vector<uint16_t> keys;
        int16_t restX, restY;
    };
    // The expected keys fit one per 48 counts across and one per 32 down, horizontal first: -96,
    // -70 gives two left and two up.
    const Case cases[] = {
        {100, 0, {0x4D00, 0x4D00}, 0, 0},  // remainder discarded
        {47, 0, {}, 47, 0},                // kept for the next poll
        {60, 10, {0x4D00}, 0, 0},          // clearly horizontal: vertical rest dropped
        {60, 40, {0x4D00, 0x5000}, 0, 0},
        {-96, -70, {0x4B00, 0x4B00, 0x4800, 0x4800}, 0, 0},
        {0, 31, {}, 0, 31},
    };
    for (const Case& c : cases) {
        FillRing(0x1E, {});
        // Without this the 47 kept by the second case would add to the 60 of the third, and 107
        // would give two keys where one is expected.
        MouseKeys.accX = MouseKeys.accY = 0;
        EXPECT_EQ(Poll({0}, {{c.dx, c.dy}}), c.keys) << c.dx << "," << c.dy;
        EXPECT_EQ(MouseKeys.accX, c.restX);
        EXPECT_EQ(MouseKeys.accY, c.restY);
    }
}

TEST_F(MouseKeysTest, ClicksCountOnRelease) {
    EXPECT_EQ(Poll({1, 1, 1, 0}, {}), std::vector<uint16_t>{0x1C0D});
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({2, 2, 0}, {}), std::vector<uint16_t>{0x011B});
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({1, 3, 3}, {}), std::vector<uint16_t>{});  // right added: nothing
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({2, 1, 3}, {}), std::vector<uint16_t>{});  // both came down: nothing
}

TEST_F(MouseKeysTest, BothButtonsGiveOnePageKeyPerAxis) {
    // With both buttons held the distance no longer multiplies keys: -200 would otherwise be four
    // cursor keys, but gives a single 0x4700.
    EXPECT_EQ(Poll({3}, {{-200, 0}}), std::vector<uint16_t>{0x4700});
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({3}, {{50, 40}}), (std::vector<uint16_t>{0x4F00, 0x5100}));
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({3}, {{0, -33}}), std::vector<uint16_t>{0x4900});
}

TEST_F(MouseKeysTest, WheelGivesHomeOrEndPerNotch) {
    // BH of the button reading: notches away from the user negative
    EXPECT_EQ(Poll({0xFE00}, {}), (std::vector<uint16_t>{0x4700, 0x4700}));
    FillRing(0x1E, {});
    EXPECT_EQ(Poll({0x0100}, {}), std::vector<uint16_t>{0x4F00});
    FillRing(0x1E, {});
    // read while a click is held: counted with the click, pushed after it
    EXPECT_EQ(Poll({0xFF01, 0xFF01, 0x0000}, {}), (std::vector<uint16_t>{0x1C0D, 0x4700, 0x4700}));
    EXPECT_EQ(MouseKeys.wheel, 0);
}

TEST_F(MouseKeysTest, InstallHooksTheKeyboardServiceAndRemoveRestoresIt) {
    InterruptHandler keyboard = GetInterruptVector(0x16);
    ASSERT_TRUE(MouseKeysInstall());
    EXPECT_NE(GetInterruptVector(0x16), keyboard);
    // asking the keyboard service polls the mouse on the way
    playback.motion = {{96, 0}};
    // The hook queues the keys before the keyboard service answers, so this very call already
    // reports one.
    EXPECT_TRUE(KbdKeyPressed());
    EXPECT_EQ(RingContents(), (std::vector<uint16_t>{0x4D00, 0x4D00}));
    MouseKeysSuspend();
    playback.motion = {{48, 0}};
    KbdKeyPressed();
    // The 48 counts would have added a third key if polling were still active.
    EXPECT_EQ(RingContents().size(), 2u);
    MouseKeysRemove();
    EXPECT_EQ(GetInterruptVector(0x16), keyboard);
}

TEST_F(MouseKeysTest, NoDriverNoTranslation) {
    playback.present = false;
    InterruptHandler keyboard = GetInterruptVector(0x16);
    EXPECT_FALSE(MouseKeysInstall());
    // A refused installation must leave the keyboard vector untouched.
    EXPECT_EQ(GetInterruptVector(0x16), keyboard);
}
