// cardcfg_procedures_tests.cpp -- the card procedures' port writes and BIOS calls,
// recorded through ports and an int 10h of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "cardcfg/card_procedures.h"
#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

namespace {

// Port accesses and BIOS calls share this one list, and tests compare it whole, so a wrong order
// or an extra access fails as surely as a wrong value.
std::vector<std::string> Log;  // "3CD<-55", "3CB->FF", "int 10F0 002E 0000 0000"
// Indexed directly by port number; 400h entries cover the highest recorded port, 3DFh.
uint8_t PortValue[0x400];      // what a read of a recorded port returns

std::string Hex(unsigned value, int digits) {
    // Room for seven digits and the terminator; callers ask for at most four. The width is a
    // minimum, so a larger value is lengthened, not cut.
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Out(uint16_t port, uint8_t value) {
    return Hex(port, 3) + "<-" + Hex(value, 2);
}
std::string In(uint16_t port, uint8_t value) {
    return Hex(port, 3) + "->" + Hex(value, 2);
}
// Registers left out count as 0, so Int(0x4F01, 0, 0x0112) gives "int 4F01 0000 0112 0000". ES and
// DI are not part of the text, since buffer addresses may vary.
std::string Int(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return "int " + Hex(ax, 4) + " " + Hex(bx, 4) + " " + Hex(cx, 4) + " " + Hex(dx, 4);
}

uint8_t RecordRead(uint16_t port) {
    Log.push_back(In(port, PortValue[port]));
    return PortValue[port];
}
void RecordWrite(uint16_t port, uint8_t value) {
    // The value is only logged, not stored in PortValue. A later read of the port therefore
    // returns what the test prepared, not what was last written.
    Log.push_back(Out(port, value));
}

// The fake video BIOS: a BIOS mode that can be refused, vendor calls that
// answer 0010h when accepted, and a VESA BIOS with one configurable mode.
struct FakeBios {
    // The page is deliberately not 0, so a procedure that forgets to save or restore it shows up
    // in the results.
    uint8_t mode = 3, page = 1;
    uint8_t refusedMode = 0xFF;  // AH = 00h ignores this one
    bool vendorAccepts = true;
    uint16_t granularity = 4;
    // Bit 0 set means the mode is supported; 1Ah is the same value with that bit clear.
    uint16_t attributes = 0x1B;
    uint16_t setModeAnswer = 0x004F;
} Bios;

void FakeVideo(Registers& r) {
    // Logged before the answer is filled in, so the log shows the registers as the caller passed
    // them.
    Log.push_back(Int(r.ax, r.bx, r.cx, r.dx));
    switch (r.ax) {
        case 0x10F0:
        case 0x10E0:
            // When refused, AX keeps the function number, and the caller must notice that it isn't
            // 0010h.
            if (Bios.vendorAccepts) r.ax = 0x0010;
            return;
        case 0x4F01: {
            // Only the attributes, the window granularity and the segment of window A are written
            // to the caller's buffer at ES:DI; its other bytes stay as they were.
            const uint32_t at = RealAddress(r.es, r.di);
            WriteWord(at + 0, Bios.attributes);
            WriteWord(at + 4, Bios.granularity);
            WriteWord(at + 8, 0xA000);
            r.ax = 0x004F;
            return;
        }
        case 0x4F02:
            r.ax = Bios.setModeAnswer;
            return;
        case 0x4F05:
            r.ax = 0x004F;
            return;
    }
    // Calls not answered above are told apart by AH. Functions such as 6F05h and 10F2h match
    // nothing here either, so they are logged and return with their registers unchanged.
    switch (r.ah()) {
        case 0x00:
            // A refused mode leaves the old one in place without any error, so callers can detect
            // it only by reading the mode back through AH = 0Fh.
            if (r.al() != Bios.refusedMode) Bios.mode = r.al();
            break;
        case 0x05:
            Bios.page = r.al();
            break;
        case 0x0F:
            r.setAl(Bios.mode);
            r.setBh(Bios.page);
            break;
    }
}

class CardProcedures : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InPort(0x3DA);  // the platform registers its own ports first
        for (uint16_t port : {0x1CE, 0x1CF, 0x3B4, 0x3B5, 0x3B8, 0x3BF, 0x3C2, 0x3C4, 0x3C5, 0x3CB,
                              0x3CC, 0x3CD, 0x3CE, 0x3CF, 0x3D4, 0x3D5, 0x3D8, 0x3DF})
            RegisterPort(port, RecordRead, RecordWrite);
        SetInterruptVector(0x10, FakeVideo);
    }
    void SetUp() override {
        Log.clear();
        Bios = FakeBios{};
        // With every bit reading as 1, the bits a procedure clears before inserting its own become
        // visible in the value it writes.
        for (uint8_t& v : PortValue) v = 0xFF;
        SetProtectedMode(false);
    }
    // Sets just what the procedures tested here decide on: the mode number and the depth.
    static ModeRecord Mode(int16_t number, int16_t bits) {
        ModeRecord m;
        m.modeNumber = number;
        m.bitsPerPlane = bits;
        m.planes = 1;
        return m;
    }
    // A braced list can't be an operand of EXPECT_EQ directly; this gives it a type, and the
    // parentheses of the call protect its commas from the macro.
    static std::vector<std::string> Expect(std::initializer_list<std::string> events) {
        return events;
    }
};

TEST_F(CardProcedures, BankProceduresWriteTheirValues) {
    struct Case {
        const char* what;
        void (*select)(uint16_t);
        uint16_t bank;
        std::vector<std::string> log;
    };
    // The values show how each bank is packed. ET3000: 40h + 5 * 8 + 5 = 6Dh. W32: the low nibble
    // 5 goes twice into 3CDh, and the upper part 2 twice into bits 0-1 and 4-5 of 3CBh, turning
    // FFh into EEh. Trident: bit 1 is inverted, so 1 gives 3 and 2 gives 0. ATI: bank 6 goes into
    // bits 1-4, turning FFh into EDh, and the index is sent again before the write.
    const Case cases[] = {
        {"none", SelectBankNone, 7, {}},
        {"et3000", SelectBankEt3000, 5, {Out(0x3CD, 0x6D)}},
        {"et4000", SelectBankEt4000, 0x0B, {Out(0x3CD, 0xBB)}},
        {"w32", SelectBankW32, 0x25, {Out(0x3CD, 0x55), In(0x3CB, 0xFF), Out(0x3CB, 0xEE)}},
        {"trident", SelectBankTrident, 1, {Out(0x3C4, 0x0E), Out(0x3C5, 0x03)}},
        {"trident", SelectBankTrident, 2, {Out(0x3C4, 0x0E), Out(0x3C5, 0x00)}},
        {"paradise",
         SelectBankParadise,
         3,
         {Out(0x3CE, 0x0F), Out(0x3CF, 0x05), Out(0x3CE, 0x09), Out(0x3CF, 0x30)}},
        {"oak", SelectBankOak, 0x13, {Out(0x3DF, 0x33)}},
        {"ati",
         SelectBankAti,
         6,
         {Out(0x1CE, 0xB2), In(0x1CF, 0xFF), Out(0x1CE, 0xB2), Out(0x1CF, 0xED)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " bank " << c.bank);
        Log.clear();
        c.select(c.bank);
        EXPECT_EQ(Log, c.log);
    }
}

TEST_F(CardProcedures, W32KeepsTheOtherBitsOfThe3CBRegister) {
    // 33h has exactly the four bank bits set. Bank 1Fh has upper part 1, so the result must be
    // 11h; merely OR-ing the new bits in would leave 33h.
    PortValue[0x3CB] = 0x33;
    SelectBankW32(0x1F);
    EXPECT_EQ(Log, Expect({Out(0x3CD, 0xFF), In(0x3CB, 0x33), Out(0x3CB, 0x11)}));
}

TEST_F(CardProcedures, VideoSevenBankGoesToThreeRegistersAndIsCached) {
    PortValue[0x3CC] = 0xE3;
    PortValue[0x3C5] = 0x3A;
    // A remembered bank that differs from 5, because a call for the bank already set writes
    // nothing.
    VideoSevenBank = 0xFF;
    SelectBankVideoSeven(5);
    // Bank 5 is 101b. Bit 0 goes to index F9h, and bit 1, here 0, replaces bit 5 of the register
    // read at 3CCh and written at 3C2h, so E3h becomes C3h. The remaining 1 goes twice into the
    // low nibble at index F6h, so 3Ah becomes 35h with its high nibble kept.
    EXPECT_EQ(Log, Expect({Out(0x3C4, 0xF9), Out(0x3C5, 0x01), In(0x3CC, 0xE3), Out(0x3C2, 0xC3),
                           Out(0x3C4, 0xF6), In(0x3C5, 0x3A), Out(0x3C5, 0x35)}));
    Log.clear();
    SelectBankVideoSeven(5);
    EXPECT_TRUE(Log.empty());
    SelectBankVideoSeven(2);
    EXPECT_EQ(Log, Expect({Out(0x3C4, 0xF9), Out(0x3C5, 0x00), In(0x3CC, 0xE3), Out(0x3C2, 0xE3),
                           Out(0x3C4, 0xF6), In(0x3C5, 0x3A), Out(0x3C5, 0x30)}));
}

TEST_F(CardProcedures, VesaBankMovesBothWindowsInGranularitySteps) {
    // Bank 3 with a step of 4 gives position 12 in DX, sent once for window 0 and once for window
    // 1.
    BankStep = 4;
    SelectBankVesa(3);
    EXPECT_EQ(Log, Expect({Int(0x4F05, 0, 0, 12), Int(0x4F05, 1, 0, 12)}));
}

TEST_F(CardProcedures, SetModeBiosSavesSetsAndReadsBack) {
    EXPECT_TRUE(SetModeBios(Mode(0x13, 8)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x0013), Int(0x0F00)}));
    EXPECT_EQ(SavedBiosMode, 3);
    EXPECT_EQ(SavedBiosPage, 1);
    // The fake still holds mode 13h from the first call, so the read-back differs from 5Dh and the
    // procedure must report failure.
    Bios.refusedMode = 0x5D;
    EXPECT_FALSE(SetModeBios(Mode(0x5D, 8)));
}

TEST_F(CardProcedures, RestoreProceduresSetTheSavedModeAndPage) {
    SavedBiosMode = 3;
    SavedBiosPage = 1;
    RestoreModeBios();
    EXPECT_EQ(Log, Expect({Int(0x0003), Int(0x0501)}));
    Log.clear();
    RestoreModeVideoSeven();
    // The register at index 6 gets AEh before the mode is restored; SetModeVideoSeven writes EAh
    // there after setting its mode.
    EXPECT_EQ(Log, Expect({Out(0x3C4, 0x06), Out(0x3C5, 0xAE), Int(0x0003), Int(0x0501)}));
}

TEST_F(CardProcedures, SetModeVideoSevenUsesItsVendorCall) {
    // The fake neither answers 6F05h nor changes its mode, and success is still expected: this
    // procedure does no read-back.
    EXPECT_TRUE(SetModeVideoSeven(Mode(0x67, 8)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x6F05, 0x0067), Out(0x3C4, 0x06), Out(0x3C5, 0xEA)}));
}

TEST_F(CardProcedures, SetModeTridentReadsTheModeControlBankAfterTheMode) {
    EXPECT_TRUE(SetModeTrident(Mode(0x5D, 8)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x005D), Int(0x0F00), Out(0x3C4, 0x0B),
                           Out(0x3C5, 0x00), In(0x3C5, 0xFF)}));
    // The first half left 5Dh as the current mode. Without this reset the refused mode would still
    // read back as 5Dh and look like a success.
    Bios.mode = 3;
    Bios.refusedMode = 0x5D;
    EXPECT_FALSE(SetModeTrident(Mode(0x5D, 8)));
}

TEST_F(CardProcedures, SetModeVesaSetsBiosModesThroughTheBios) {
    EXPECT_TRUE(SetModeVesa(Mode(0x12, 1)));
    // The first mode query is SetModeVesa's own; the other three calls are the whole sequence of
    // SetModeBios, which saves once more. No VESA function is called for mode 12h.
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x0F00), Int(0x0012), Int(0x0F00)}));
}

TEST_F(CardProcedures, SetModeVesaTakesTheBankStepFromTheGranularity) {
    struct Case {
        uint16_t granularity, bankStep;
    };
    // The step is the number of granularity units in 64 KiB: 64 / 4 = 16 and 64 / 64 = 1. A
    // granularity of 0 must act as 1 and give 64, not divide by zero.
    for (const Case& c : {Case{4, 16}, Case{64, 1}, Case{0, 64}}) {
        SCOPED_TRACE(c.granularity);
        Log.clear();
        Bios.granularity = c.granularity;
        EXPECT_TRUE(SetModeVesa(Mode(0x112, 24)));
        EXPECT_EQ(BankStep, c.bankStep);
        EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x4F01, 0, 0x0112), Int(0x4F02, 0x0112),
                               Int(0x4F05, 0), Int(0x4F05, 1)}));
    }
}

TEST_F(CardProcedures, SetModeVesaFailsWhenTheBiosRefuses) {
    Bios.attributes = 0x1A;  // not supported
    EXPECT_FALSE(SetModeVesa(Mode(0x112, 24)));
    // An unsupported mode is given up before 4F02h, so the screen stays untouched. With a refused
    // 4F02h, below, no window is moved.
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x4F01, 0, 0x0112)}));
    Log.clear();
    Bios = FakeBios{};
    Bios.setModeAnswer = 0x014F;
    EXPECT_FALSE(SetModeVesa(Mode(0x112, 24)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x4F01, 0, 0x0112), Int(0x4F02, 0x0112)}));
}

TEST_F(CardProcedures, SetModeSpeedStar24ClearsOneMegabyteAfterTrueColour) {
    EXPECT_TRUE(SetModeSpeedStar24(Mode(0x2E, 24)));
    std::vector<std::string> expected = {Int(0x0F00), Int(0x10E0, 0x002E)};
    // Sixteen banks of 64 KiB make the megabyte. The bank stands only in the low nibble, 0Bh for
    // bank 11, where SelectBankEt4000 would write BBh.
    for (int bank = 0; bank < 16; ++bank) expected.push_back(Out(0x3CD, bank));
    EXPECT_EQ(Log, expected);

    Log.clear();
    EXPECT_TRUE(SetModeSpeedStar24(Mode(0x30, 15)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x0030)}));

    Log.clear();
    Bios.vendorAccepts = false;
    EXPECT_FALSE(SetModeSpeedStar24(Mode(0x2E, 24)));
    // A refused mode must not be followed by any clearing, which would wipe memory that still
    // belongs to the old mode.
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10E0, 0x002E)}));
    EXPECT_FALSE(SetModeSpeedStar24(Mode(0x2E, 15)));
}

TEST_F(CardProcedures, VendorProceduresUseTheBiosForOtherDepths) {
    for (bool (*set)(const ModeRecord&) : {SetModeSpeedStar24, SetModeEt4000HiColor, SetModeGenoa24,
                                           SetModeMegaEva, SetModeDynamite}) {
        Log.clear();
        // 2Eh also serves as a deep-colour number in other tests here, so the depth, not the
        // number, must decide between vendor call and plain BIOS.
        EXPECT_TRUE(set(Mode(0x2E, 8)));
        EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x0F00), Int(0x002E), Int(0x0F00)}));
    }
}

TEST_F(CardProcedures, SetModeEt4000HiColorSetsFifteenBitsThroughTheHiColorCall) {
    EXPECT_TRUE(SetModeEt4000HiColor(Mode(0x30, 15)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x0030)}));
    Log.clear();
    Bios.vendorAccepts = false;
    EXPECT_FALSE(SetModeEt4000HiColor(Mode(0x2E, 15)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x002E)}));
}

TEST_F(CardProcedures, SetModeGenoa24UsesOneCallForBothDeepDepths) {
    EXPECT_TRUE(SetModeGenoa24(Mode(0x3E, 24)));
    EXPECT_TRUE(SetModeGenoa24(Mode(0x2E, 15)));
    // Both depths go through 10F0h with the mode in BL. The log isn't cleared between the two
    // calls, so it holds them one after the other.
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x003E), Int(0x0F00), Int(0x10F0, 0x002E)}));
    Bios.vendorAccepts = false;
    EXPECT_FALSE(SetModeGenoa24(Mode(0x3E, 24)));
}

TEST_F(CardProcedures, SetModeMegaEvaWidensTheLinesOfTrueColour) {
    struct Case {
        uint8_t misc;
        uint16_t base;
    };
    // Bit 0 of the value read at 3CCh tells whether the CRT controller answers at 3D4h or 3B4h;
    // the procedure must follow it for every later port.
    for (const Case& c : {Case{0x01, 0x3D0}, Case{0x00, 0x3B0}}) {
        SCOPED_TRACE(c.base);
        Log.clear();
        PortValue[0x3CC] = c.misc;
        // The register at index 3Fh reads 12h and must be written back as 92h: bit 7 is added and
        // the rest kept.
        PortValue[c.base + 5] = 0x12;
        EXPECT_TRUE(SetModeMegaEva(Mode(0x2E, 24)));
        EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x2EFF), Out(0x3BF, 0x03),
                               In(0x3CC, c.misc), Out(c.base + 8, 0xA0), Out(c.base + 4, 0x13),
                               Out(c.base + 5, 0x00), Out(c.base + 4, 0x3F), In(c.base + 5, 0x12),
                               Out(c.base + 5, 0x92), Out(c.base + 8, 0x29), Out(0x3BF, 0x01)}));
    }
    Log.clear();
    EXPECT_TRUE(SetModeMegaEva(Mode(0x2D, 15)));
    // With 15 bits the mode number stands in BL and no port is touched; true colour puts it in BH
    // with FFh in BL.
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x002D)}));
    Log.clear();
    Bios.vendorAccepts = false;
    EXPECT_FALSE(SetModeMegaEva(Mode(0x2E, 24)));
    EXPECT_EQ(Log, Expect({Int(0x0F00), Int(0x10F0, 0x2EFF)}));
}

TEST_F(CardProcedures, SetModeDynamiteSelectsThePixelFormatOfHiColour) {
    EXPECT_TRUE(SetModeDynamite(Mode(0x2E, 15)));
    EXPECT_TRUE(SetModeDynamite(Mode(0x30, 16)));
    EXPECT_TRUE(SetModeDynamite(Mode(0x2E, 24)));
    // The 10F2h call follows only the hi-colour modes, with BX = 0 for 15 bits and 2 for 16. The
    // fake leaves that call unanswered, so its result must not affect success.
    EXPECT_EQ(Log,
              Expect({Int(0x0F00), Int(0x10F0, 0x002E), Int(0x10F2, 0x0000), Int(0x0F00),
                      Int(0x10F0, 0x0030), Int(0x10F2, 0x0002), Int(0x0F00), Int(0x10F0, 0x2EFF)}));
    Bios.vendorAccepts = false;
    EXPECT_FALSE(SetModeDynamite(Mode(0x2E, 16)));
    EXPECT_FALSE(SetModeDynamite(Mode(0x2E, 24)));
}

TEST_F(CardProcedures, BiosWriteTextUsesTheTeletypeWithAttributeSeven) {
    // 84h lies above 7Fh, where a signed char is negative; it has to reach AL without its sign
    // spilling into AH, which must remain 0Eh.
    BiosWriteText("A\x84");
    EXPECT_EQ(Log, Expect({Int(0x0E41, 0x0007), Int(0x0E84, 0x0007)}));
}

}  // namespace
