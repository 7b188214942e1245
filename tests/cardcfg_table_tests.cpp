// cardcfg_table_tests.cpp -- the card table: cards, mode rows, SelectCard.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "cardcfg/card_procedures.h"
#include "cardcfg/card_table.h"

namespace {

// What is expected of a card apart from its rows. Procedures are compared by address, so a card
// that shares a bank procedure with another must point to the very same function.
struct CardCase {
    std::string_view name;
    uint16_t modeCount;
    void (*selectBank)(uint16_t);
    bool (*setMode)(const ModeRecord&);
    void (*restoreMode)();
};

// The position is the card index, and the tests below use these positions as bare numbers: 9 is
// the VESA card, 10 SpeedStar 24, 13 Genoa, 14 MegaEva and 16 Dynamite. Inserting or moving a card
// means changing those numbers, Rows and ListedRows as well. The VESA card counts one mode here,
// because its further rows are counted only after a detection.
const CardCase Cards[CardCount] = {
    {"VGA Standard", 9, SelectBankNone, SetModeBios, RestoreModeBios},
    {"Tseng ET3000", 15, SelectBankEt3000, SetModeBios, RestoreModeBios},
    {"Tseng ET4000", 17, SelectBankEt4000, SetModeBios, RestoreModeBios},
    {"Video Seven", 16, SelectBankVideoSeven, SetModeVideoSeven, RestoreModeVideoSeven},
    {"ATI", 15, SelectBankAti, SetModeBios, RestoreModeBios},
    {"Trident 8800", 13, SelectBankTrident, SetModeTrident, RestoreModeBios},
    {"Trident 8900", 15, SelectBankTrident, SetModeTrident, RestoreModeBios},
    {"Paradise", 16, SelectBankParadise, SetModeBios, RestoreModeBios},
    {"OAK", 15, SelectBankOak, SetModeBios, RestoreModeBios},
    {"VESA kompatibel", 1, SelectBankVesa, SetModeVesa, RestoreModeBios},
    {"SpeedStar 24", 23, SelectBankEt4000, SetModeSpeedStar24, RestoreModeBios},
    {"Speedstar 24X", 20, SelectBankParadise, SetModeBios, RestoreModeBios},
    {"ET4000 HiColor", 21, SelectBankEt4000, SetModeEt4000HiColor, RestoreModeBios},
    {"Genoa 7900/24", 23, SelectBankEt4000, SetModeGenoa24, RestoreModeBios},
    {"MegaEva 1024S", 23, SelectBankEt4000, SetModeMegaEva, RestoreModeBios},
    {"ATI VGA Won XL", 17, SelectBankAti, SetModeBios, RestoreModeBios},
    {"Dynamite W32/i", 34, SelectBankW32, SetModeDynamite, RestoreModeBios},
};

// Walks the table by index, so a swapped pair of cards fails even when both entries are right in
// themselves. The count of the VESA card is the one before detection; a test that runs a detection
// in the same process must put it back to 1.
TEST(CardTable, CardsInOrderWithTheirProcedures) {
    for (int i = 0; i < CardCount; ++i) {
        SCOPED_TRACE(i);
        const CardRecord& card = CardTable[i];
        EXPECT_EQ(card.name, Cards[i].name);
        // The limit is 20 characters, and a longer name fails even if both tables agree on it.
        EXPECT_LE(card.name.size(), 20u);
        EXPECT_EQ(card.modeCount, Cards[i].modeCount);
        EXPECT_EQ(card.selectBank, Cards[i].selectBank);
        EXPECT_EQ(card.setMode, Cards[i].setMode);
        EXPECT_EQ(card.restoreMode, Cards[i].restoreMode);
        EXPECT_EQ(card.planarLevel, 3);
        ASSERT_NE(card.modes, nullptr);
    }
}

// One row picked by card and row index, with its values written out instead of computed. This
// checks the table independently of the rules in ExpectedRow. Depth is split into bits per plane
// and planes: 16 colours are 1 and 4, 256 colours 8 and 1.
struct RowCase {
    int card, row;
    int16_t width, height, bitsPerPlane, planes;
    uint16_t bytesPerLine;
    int16_t modeNumber, aspectX;
    uint8_t blueFirst;
};

// A few rows of every card, field by field.
const RowCase Rows[] = {
    {0, 0, 320, 200, 1, 1, 40, 0x0D, 8333, 0},
    {0, 3, 640, 480, 1, 1, 80, 0x11, 10000, 0},
    {0, 5, 640, 200, 1, 4, 80, 0x0E, 4500, 0},
    {0, 6, 640, 350, 1, 4, 80, 0x10, 7750, 0},
    {0, 8, 320, 200, 8, 1, 320, 0x13, 8333, 0},
    {1, 9, 960, 720, 1, 4, 120, 0x36, 10000, 0},
    {1, 14, 800, 600, 8, 1, 800, 0x30, 10000, 0},
    {2, 10, 1280, 1024, 1, 4, 160, 0x3D, 10000, 0},
    {2, 13, 640, 400, 8, 1, 640, 0x2F, 8333, 0},
    {2, 16, 1024, 768, 8, 1, 1024, 0x38, 10000, 0},
    {3, 4, 1024, 768, 1, 1, 128, 0x63, 10000, 0},
    {3, 9, 720, 540, 1, 4, 90, 0x61, 10000, 0},
    {3, 15, 800, 600, 8, 1, 800, 0x69, 10000, 0},
    {4, 8, 800, 600, 1, 4, 100, 0x54, 10000, 0},
    {4, 14, 1024, 768, 8, 1, 1024, 0x64, 10000, 0},
    {5, 9, 1024, 768, 1, 4, 128, 0x5F, 10000, 0},
    {5, 12, 640, 480, 8, 1, 640, 0x5D, 10000, 0},
    {6, 13, 800, 600, 8, 1, 800, 0x5E, 10000, 0},
    {6, 14, 1024, 768, 8, 1, 1024, 0x62, 10000, 0},
    {7, 4, 800, 600, 1, 1, 100, 0x59, 10000, 0},
    {7, 15, 1024, 768, 8, 1, 1024, 0x60, 10000, 0},
    {8, 10, 1280, 1024, 1, 4, 160, 0x58, 10000, 0},
    {8, 12, 640, 480, 8, 1, 640, 0x53, 10000, 0},
    {9, 0, 320, 200, 8, 1, 320, 0x13, 8333, 0},
    {9, 1, 320, 200, 1, 1, 40, 0x0D, 8333, 0},
    {9, 8, 640, 480, 1, 4, 80, 0x12, 10000, 0},
    {10, 17, 320, 200, 15, 1, 640, 0x13, 8333, 0},
    {10, 21, 800, 600, 15, 1, 1600, 0x30, 10000, 0},
    {10, 22, 640, 480, 24, 1, 2048, 0x2E, 10000, 0},
    {11, 10, 1280, 960, 1, 4, 160, 0x6C, 10000, 0},
    {11, 17, 640, 480, 15, 1, 1280, 0x62, 10000, 0},
    {11, 19, 640, 480, 24, 1, 1920, 0x72, 10000, 0},
    {12, 17, 640, 350, 15, 1, 1280, 0x2D, 7750, 0},
    {12, 20, 800, 600, 15, 1, 1600, 0x30, 10000, 0},
    {13, 22, 640, 480, 24, 1, 2048, 0x3E, 10000, 1},
    {14, 22, 640, 480, 24, 1, 2048, 0x2E, 10000, 1},
    {15, 15, 640, 480, 15, 1, 1280, 0x72, 10000, 0},
    {15, 16, 800, 600, 15, 1, 1600, 0x73, 10000, 0},
    {16, 1, 640, 480, 1, 1, 80, 0x11, 10000, 0},
    {16, 2, 640, 200, 1, 1, 80, 0x0E, 4500, 0},
    {16, 10, 1280, 1024, 1, 1, 160, 0x3D, 10000, 0},
    {16, 20, 1280, 1024, 8, 1, 1280, 0x3F, 10000, 0},
    {16, 21, 320, 200, 15, 1, 640, 0x13, 8333, 0},
    {16, 27, 320, 200, 16, 1, 640, 0x13, 8333, 0},
    {16, 32, 1024, 768, 16, 1, 2048, 0x38, 10000, 0},
    {16, 33, 640, 480, 24, 1, 1920, 0x2E, 10000, 1},
};

// Fields that have the same value in all chosen rows, the vertical aspect, memory kind and frame
// selector, are compared with constants and have no column in Rows.
TEST(CardTable, RowsFieldByField) {
    for (const RowCase& c : Rows) {
        SCOPED_TRACE(testing::Message() << "card " << c.card << " row " << c.row);
        // The bound is the size of the longest list and not modeCount: rows 1 and 8 of the VESA
        // card are checked although its count is still 1. ASSERT keeps a wrong index from being
        // used to read the table.
        ASSERT_LT(c.row, VesaModeRows);
        const ModeRecord& m = CardTable[c.card].modes[c.row];
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.bitsPerPlane, c.bitsPerPlane);
        EXPECT_EQ(m.planes, c.planes);
        EXPECT_EQ(m.bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(m.modeNumber, c.modeNumber);
        EXPECT_EQ(m.aspectX, c.aspectX);
        EXPECT_EQ(m.aspectY, 10000);
        EXPECT_EQ(m.memoryKind, 1);
        EXPECT_EQ(m.blueFirst, c.blueFirst);
        EXPECT_EQ(m.frameSelector, 0);
    }
}

// Every row of every card, as the mode lists give them: size, depth in bits
// (4 = 16 colours in four planes), mode number, and the two fields that some
// rows set apart from the rules (bytes per line, 0 = by the rule; blue first).
struct ListedRow {
    int16_t width, height;
    int bits;
    int16_t number;
    uint16_t bytesPerLine = 0;
    uint8_t blueFirst = 0;
};
using RowList = std::vector<ListedRow>;

// Appends the parts in the order given, and that order decides the row numbers the other tests
// rely on. The lists built with it are globals of one source file, initialised from top to bottom,
// so a list must be defined before the one that joins it; otherwise it would be joined while still
// empty.
RowList Joined(std::initializer_list<RowList> parts) {
    RowList all;
    for (const RowList& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Eight rows, the four one-bit modes before the four with 16 colours. Numbers 0Dh, 0Eh and 10h
// appear in both halves, so a mode number alone does not identify a row. At 640 × 480 the halves
// differ: 11h for one bit, 12h for four planes.
const RowList VgaBlockRows = {{320, 200, 1, 0x0D}, {640, 200, 1, 0x0E}, {640, 350, 1, 0x10},
                              {640, 480, 1, 0x11}, {320, 200, 4, 0x0D}, {640, 200, 4, 0x0E},
                              {640, 350, 4, 0x10}, {640, 480, 4, 0x12}};
// Eight shared rows and nine more make 17, the mode count of card 2. Cards 10 and 12 begin with
// this list too, so a row added here moves their later rows.
const RowList Et4000ListRows = Joined({VgaBlockRows,
                                       {{800, 600, 4, 0x29},
                                        {1024, 768, 4, 0x37},
                                        {1280, 1024, 4, 0x3D},
                                        {320, 200, 8, 0x13},
                                        {640, 350, 8, 0x2D},
                                        {640, 400, 8, 0x2F},
                                        {640, 480, 8, 0x2E},
                                        {800, 600, 8, 0x30},
                                        {1024, 768, 8, 0x38}}});
// 8 + 7 = 15 rows, all of card 4. Card 15 appends two 15-bit rows and so reaches 17.
const RowList AtiRows = Joined({VgaBlockRows,
                                {{800, 600, 4, 0x54},
                                 {1024, 768, 4, 0x55},
                                 {320, 200, 8, 0x13},
                                 {640, 400, 8, 0x61},
                                 {640, 480, 8, 0x62},
                                 {800, 600, 8, 0x63},
                                 {1024, 768, 8, 0x64}}});
// 8 + 5 = 13 rows, all of card 5. Card 6 adds 800 × 600 and 1024 × 768 in 256 colours for 15.
const RowList Trident8800Rows = Joined({VgaBlockRows,
                                        {{800, 600, 4, 0x5B},
                                         {1024, 768, 4, 0x5F},
                                         {320, 200, 8, 0x13},
                                         {640, 400, 8, 0x5C},
                                         {640, 480, 8, 0x5D}}});
// 17 + 5 = 22 rows, numbered 0 to 21, which leaves row 22 for the true-colour mode that differs
// between cards 10, 13 and 14. The 15-bit rows reuse the numbers of the 8-bit ones, for example
// 2Eh at 640 × 480, so the depth has to be looked at when a mode is set.
const RowList SpeedStar24First22 = Joined({Et4000ListRows,
                                           {{320, 200, 15, 0x13},
                                            {640, 350, 15, 0x2D},
                                            {640, 400, 15, 0x2F},
                                            {640, 480, 15, 0x2E},
                                            {800, 600, 15, 0x30}}});
// Six sizes whose numbers do not depend on the depth. Card 16 has 21 rows before them, so the
// 15-bit block starts at row 21 and the 16-bit block at row 27; with the last true-colour row that
// makes 21 + 6 + 6 + 1 = 34.
RowList DynamiteSizes(int bits) {
    return {{320, 200, bits, 0x13}, {640, 350, bits, 0x2D}, {640, 400, bits, 0x2F},
            {640, 480, bits, 0x2E}, {800, 600, bits, 0x30}, {1024, 768, bits, 0x38}};
}

// Indexed by card like Cards. The VESA entry holds its nine fixed rows, mode 13h followed by the
// VGA block, and not the single row that its modeCount reports before detection. The true-colour
// rows of cards 10, 13 and 14 give 2048 bytes per line explicitly; card 16 passes 0 there to get
// the computed 1920 and still reach the blue-first field.
const RowList ListedRows[CardCount] = {
    Joined({VgaBlockRows, {{320, 200, 8, 0x13}}}),
    Joined({VgaBlockRows,
            {{800, 600, 4, 0x29},
             {960, 720, 4, 0x36},
             {1024, 768, 4, 0x37},
             {320, 200, 8, 0x13},
             {640, 350, 8, 0x2D},
             {640, 480, 8, 0x2E},
             {800, 600, 8, 0x30}}}),
    Et4000ListRows,
    {{320, 200, 1, 0x0D},
     {640, 200, 1, 0x0E},
     {640, 350, 1, 0x10},
     {640, 480, 1, 0x11},
     {1024, 768, 1, 0x63},
     {320, 200, 4, 0x0D},
     {640, 200, 4, 0x0E},
     {640, 350, 4, 0x10},
     {640, 480, 4, 0x12},
     {720, 540, 4, 0x61},
     {800, 600, 4, 0x62},
     {1024, 768, 4, 0x65},
     {320, 200, 8, 0x13},
     {640, 400, 8, 0x66},
     {640, 480, 8, 0x67},
     {800, 600, 8, 0x69}},
    AtiRows,
    Trident8800Rows,
    Joined({Trident8800Rows, {{800, 600, 8, 0x5E}, {1024, 768, 8, 0x62}}}),
    {{320, 200, 1, 0x0D},
     {640, 200, 1, 0x0E},
     {640, 350, 1, 0x10},
     {640, 480, 1, 0x11},
     {800, 600, 1, 0x59},
     {320, 200, 4, 0x0D},
     {640, 200, 4, 0x0E},
     {640, 350, 4, 0x10},
     {640, 480, 4, 0x12},
     {800, 600, 4, 0x58},
     {1024, 768, 4, 0x5D},
     {320, 200, 8, 0x13},
     {640, 400, 8, 0x5E},
     {640, 480, 8, 0x5F},
     {800, 600, 8, 0x5C},
     {1024, 768, 8, 0x60}},
    Joined({VgaBlockRows,
            {{800, 600, 4, 0x52},
             {1024, 768, 4, 0x56},
             {1280, 1024, 4, 0x58},
             {320, 200, 8, 0x13},
             {640, 480, 8, 0x53},
             {800, 600, 8, 0x54},
             {1024, 768, 8, 0x59}}}),
    Joined({{{320, 200, 8, 0x13}}, VgaBlockRows}),
    Joined({SpeedStar24First22, {{640, 480, 24, 0x2E, 2048}}}),
    Joined({VgaBlockRows,
            {{800, 600, 4, 0x58},
             {1024, 768, 4, 0x5D},
             {1280, 960, 4, 0x6C},
             {1280, 1024, 4, 0x64},
             {320, 200, 8, 0x13},
             {640, 400, 8, 0x5E},
             {640, 480, 8, 0x5F},
             {800, 600, 8, 0x5C},
             {1024, 768, 8, 0x60},
             {640, 480, 15, 0x62},
             {800, 600, 15, 0x63},
             {640, 480, 24, 0x72}}}),
    Joined(
        {Et4000ListRows,
         {{640, 350, 15, 0x2D}, {640, 400, 15, 0x2F}, {640, 480, 15, 0x2E}, {800, 600, 15, 0x30}}}),
    Joined({SpeedStar24First22, {{640, 480, 24, 0x3E, 2048, 1}}}),
    Joined({SpeedStar24First22, {{640, 480, 24, 0x2E, 2048, 1}}}),
    Joined({AtiRows, {{640, 480, 15, 0x72}, {800, 600, 15, 0x73}}}),
    Joined(
        {{{320, 200, 1, 0x0D},  {640, 480, 1, 0x11},   {640, 200, 1, 0x0E},   {640, 350, 1, 0x10},
          {320, 200, 4, 0x0D},  {640, 200, 4, 0x0E},   {640, 350, 4, 0x10},   {640, 480, 4, 0x12},
          {800, 600, 1, 0x29},  {1024, 768, 1, 0x37},  {1280, 1024, 1, 0x3D}, {800, 600, 4, 0x29},
          {1024, 768, 4, 0x37}, {1280, 1024, 4, 0x3D}, {320, 200, 8, 0x13},   {640, 350, 8, 0x2D},
          {640, 400, 8, 0x2F},  {640, 480, 8, 0x2E},   {800, 600, 8, 0x30},   {1024, 768, 8, 0x38},
          {1280, 1024, 8, 0x3F}},
         DynamiteSizes(15),
         DynamiteSizes(16),
         {{640, 480, 24, 0x2E, 0, 1}}}),
};

// The field rules of the mode lists, written out once more.
ModeRecord ExpectedRow(const ListedRow& r) {
    ModeRecord m;
    m.width = r.width;
    m.height = r.height;
    // 16 colours are stored as one bit in each of four planes; other depths keep their bits in a
    // single plane.
    m.bitsPerPlane = static_cast<int16_t>(r.bits == 4 ? 1 : r.bits);
    m.planes = static_cast<int16_t>(r.bits == 4 ? 4 : 1);
    // Bits that a pixel takes up in one line of one plane. Four-plane modes count 1, as each plane
    // has its own line: 800 / 8 = 100 bytes. A 15-bit pixel fills two bytes, so 800 pixels take
    // 800 * 16 / 8 = 1600.
    const int bytesPerPixelTimes8 = r.bits <= 4 ? 1 : r.bits == 8 ? 8 : r.bits == 24 ? 24 : 16;
    // A listed length wins over the computed one: 640 pixels of 24 bits would need 1920 bytes, but
    // a row that lists 2048 keeps 2048.
    m.bytesPerLine =
        r.bytesPerLine ? r.bytesPerLine : static_cast<uint16_t>(r.width * bytesPerPixelTimes8 / 8);
    m.modeNumber = r.number;
    // On a 4:3 screen these sizes have pixels narrower than high: 200 * 4 / 3 / 320 = 0.8333,
    // against an aspectY of 10000. 640 × 200 and 640 × 350 have fixed values of their own, and the
    // remaining sizes count as square.
    const bool wide = (r.width == 320 && r.height == 200) || (r.width == 640 && r.height == 400);
    m.aspectX = wide                                ? 8333
                : r.width == 640 && r.height == 200 ? 4500
                : r.width == 640 && r.height == 350 ? 7750
                                                    : 10000;
    m.aspectY = 10000;
    m.memoryKind = 1;
    m.blueFirst = r.blueFirst;
    m.frameSelector = 0;
    return m;
}

// Compares whole records, so a field that breaks the rules is found even in a row that Rows does
// not pick. EXPECT lets the loop go on, and the card and row in the message tell several
// differences apart.
TEST(CardTable, EveryRowOfEveryCardFollowsItsList) {
    for (int card = 0; card < CardCount; ++card) {
        const RowList& rows = ListedRows[card];
        // The VESA card lists its fixed rows before the detection fills the rest.
        if (card != VesaCardIndex) {
            EXPECT_EQ(CardTable[card].modeCount, rows.size()) << card;
        }
        // Runs over the expected rows and not over modeCount, so the eight fixed rows of the VESA
        // card beyond its count of 1 are compared as well.
        for (std::size_t row = 0; row < rows.size(); ++row)
            EXPECT_EQ(CardTable[card].modes[row], ExpectedRow(rows[row]))
                << "card " << card << " row " << row;
    }
    // Ties the expected list to the constant that the detection tests use as the place of the
    // first added row.
    EXPECT_EQ(ListedRows[VesaCardIndex].size(), static_cast<std::size_t>(VesaFixedRows));
}

// Rows [first, first + count) of card a equal rows [0, count) of card b.
void ExpectSameRows(int a, int first, int b, int count) {
    // The offset applies to card a alone. It lets a block be found further down a list, as in the
    // VESA card, where it starts at row 1.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(CardTable[a].modes[first + i], CardTable[b].modes[i])
            << "card " << a << " row " << first + i << " vs card " << b << " row " << i;
}

// Cards 3, 7 and 16 are left out of the VGA block check: 3 and 7 have a fifth one-bit mode before
// their 16-colour rows, and 16 lists 640 × 480 in second place.
TEST(CardTable, SharedBlocksAreIdentical) {
    // The VGA block opens most cards (and follows row 0 of the VESA card).
    for (int card : {1, 2, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15}) ExpectSameRows(card, 0, 0, 8);
    ExpectSameRows(9, 1, 0, 8);
    // The ET4000 list opens cards 10 and 12; card 6 and 15 extend cards 5 and 4.
    ExpectSameRows(10, 0, 2, 17);
    ExpectSameRows(12, 0, 2, 17);
    // The counts are the full lengths of the shorter lists: 13 rows of card 5 and 15 of card 4.
    ExpectSameRows(6, 0, 5, 13);
    ExpectSameRows(15, 0, 4, 15);
}

// The last row is copied, its two permitted differences are set to the SpeedStar values, and the
// whole record is then compared. A difference in another field, such as the 2048 bytes per line,
// still fails.
TEST(CardTable, GenoaAndMegaEvaDifferFromSpeedStarOnlyInTheLastRow) {
    const CardRecord& speedStar = CardTable[10];
    for (int card : {13, 14}) {
        SCOPED_TRACE(card);
        const CardRecord& other = CardTable[card];
        EXPECT_EQ(other.modeCount, speedStar.modeCount);
        ExpectSameRows(card, 0, 10, 22);
        ModeRecord last = other.modes[22];
        EXPECT_EQ(last.blueFirst, 1);
        EXPECT_EQ(speedStar.modes[22].blueFirst, 0);
        last.blueFirst = 0;
        // Changes the number for card 13 only, 3Eh to 2Eh; card 14 has 2Eh already. The two real
        // numbers are checked after the loop.
        last.modeNumber = speedStar.modes[22].modeNumber;
        EXPECT_EQ(last, speedStar.modes[22]);
        EXPECT_EQ(other.selectBank, speedStar.selectBank);
        EXPECT_EQ(other.restoreMode, speedStar.restoreMode);
        // The bank and restore procedures are shared, so setMode is what tells these cards apart
        // apart from name and last row.
        EXPECT_NE(other.setMode, speedStar.setMode);
    }
    EXPECT_EQ(CardTable[13].modes[22].modeNumber, 0x3E);
    EXPECT_EQ(CardTable[14].modes[22].modeNumber, 0x2E);
}

// Starts with the last card and ends with card 0. Each step has to replace the card and mode of
// the step before, and the standard VGA card is left current for whatever runs next.
TEST(SelectCard, MakesTheCardAndItsFirstRowCurrent) {
    for (int index : {16, 10, 0}) {
        SelectCard(index);
        EXPECT_EQ(CurrentCardIndex, index);
        EXPECT_EQ(CurrentCard.name, CardTable[index].name);
        EXPECT_EQ(CurrentCard.setMode, CardTable[index].setMode);
        EXPECT_EQ(CurrentMode, CardTable[index].modes[0]);
    }
}

// The death test sees stderr only: standard output goes there too.
void SelectCardShowingStdout(int index) {
    // Runs in the child process of the death test, so the output of the test program itself is not
    // redirected. If the redirection fails, the function returns without ending the process, and
    // the death test then fails instead of passing by accident.
    if (!std::freopen("/dev/stderr", "w", stdout)) return;
    SelectCard(index);
}

// 17 is the first index past the table, and -1 must be caught although it is below any upper
// limit. 265 is 256 + 9, so a check made after narrowing to a byte would accept it.
TEST(SelectCard, IndexOutsideTheTableEndsWithCodeOne) {
    // 265 would be card 9 if it were cut to a byte.
    for (int index : {17, 255, 265, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EXIT(SelectCardShowingStdout(index), testing::ExitedWithCode(1),
                    "Nicht unterstützter VGA-Typ!");
    }
}

}  // namespace
