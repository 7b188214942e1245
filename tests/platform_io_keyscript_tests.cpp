// Key script parsing: every token kind, the keystroke words, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"

namespace {

// Feeds script texts to ParseKeyScript and checks the tokens it produces, or the message it gives.
// A script is a row of tokens separated by white space: key names, quoted text, waits, shots,
// mouse movements and buttons. Quoted text becomes one key token per character, with the word that
// CharacterKeyWord-style lookups give: scan code high, code page 437 byte low. Good scripts append
// to the caller's list, and bad ones leave it as it was.
struct KeyCase {
    const char* script;
    std::vector<uint16_t> words;  // the keystroke words the script types
};

// The kind is checked on the way, so a token of another kind fails the test instead of slipping in
// with an unrelated key value.
std::vector<uint16_t> KeyWords(const std::vector<ScriptToken>& tokens) {
    std::vector<uint16_t> words;
    for (const ScriptToken& t : tokens) {
        EXPECT_EQ(t.kind, ScriptToken::Key);
        words.push_back(t.key);
    }
    return words;
}

// Names ignore case, and Ctrl with a letter gives the letter's place in the alphabet with its own
// scan code: Ctrl+M is 0x320D, while Enter is 0x1C0D with the same character. Shifted characters
// share the scan code of their key, as "1" and "!" do with 0x02. Inside quotes, a backslash
// introduces a quote or another backslash.
TEST(ParseKeyScript, KeyNamesAndTextGiveTheirKeystrokeWords) {
    const KeyCase cases[] = {
        {"Esc Enter Tab Backspace Space", {0x011B, 0x1C0D, 0x0F09, 0x0E08, 0x3920}},
        {"esc ENTER tAB", {0x011B, 0x1C0D, 0x0F09}},
        {"Up Down Left Right", {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"Home End PgUp PgDn Ins Del", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        {"F1 F2 F9 F10 F11 F12", {0x3B00, 0x3C00, 0x4300, 0x4400, 0x8500, 0x8600}},
        {"Ctrl+A ctrl+m CTRL+Z", {0x1E01, 0x320D, 0x2C1A}},
        {"\"aZ1 !\"", {0x1E61, 0x2C5A, 0x0231, 0x3920, 0x0221}},
        {"\"q.,/-\"", {0x1071, 0x342E, 0x332C, 0x352F, 0x0C2D}},
        {R"("\"\\")", {0x2822, 0x2B5C}},
        {"\"äÖß\"", {0x2884, 0x2799, 0x0CE1}},
        {"\"é\"", {0x0082}},  // no key of its own: scan code 0
        {"\"\"", {}},
        {"  Enter\t\n\"x y\"  \r\nEsc ", {0x1C0D, 0x2D78, 0x3920, 0x1579, 0x011B}},
    };
    for (const KeyCase& c : cases) {
        std::vector<ScriptToken> tokens;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(c.script, tokens, error)) << c.script << ": " << error;
        EXPECT_EQ(KeyWords(tokens), c.words) << c.script;
    }
}

TEST(ParseKeyScript, OtherTokenKindsCarryTheirValues) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(
        ParseKeyScript("wait:250 WAIT:0 shot:out/pic-1.png mouse:-5,7 button:left button:Right "
                       "button:both button:none Ctrl+Break",
                       tokens, error))
        << error;
    ASSERT_EQ(tokens.size(), 9u);
    EXPECT_EQ(tokens[0].kind, ScriptToken::Wait);
    EXPECT_EQ(tokens[0].ms, 250u);
    EXPECT_EQ(tokens[1].ms, 0u);
    EXPECT_EQ(tokens[2].kind, ScriptToken::Shot);
    EXPECT_EQ(tokens[2].path, "out/pic-1.png");
    EXPECT_EQ(tokens[3].kind, ScriptToken::Mouse);
    EXPECT_EQ(tokens[3].dx, -5);
    EXPECT_EQ(tokens[3].dy, 7);
    // The values are a bit mask, 1 for left and 2 for right, so both together are 3. They belong
    // to tokens 4 to 7.
    const uint8_t buttons[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tokens[4 + i].kind, ScriptToken::Button);
        EXPECT_EQ(tokens[4 + i].buttons, buttons[i]);
    }
    EXPECT_EQ(tokens[8].kind, ScriptToken::Break);
}

// The length of a number does not matter, its value does. Waits go up to 4294967295, the largest
// unsigned 32-bit value; one more would wrap to 0 if it were not refused. Mouse steps must fit a
// signed 16-bit number, so -32769 is just outside.
TEST(ParseKeyScript, NumbersMayHaveLeadingZerosOfAnyLength) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(
        "wait:0000000000000000000250 mouse:-00000000000000000005,+0000000000000000000007 "
        "wait:4294967295",
        tokens, error))
        << error;
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].ms, 250u);
    EXPECT_EQ(tokens[1].dx, -5);
    EXPECT_EQ(tokens[1].dy, 7);
    EXPECT_EQ(tokens[2].ms, 4294967295u);
    for (const char* bad : {"wait:4294967296", "wait:18446744073709551616", "mouse:0,-32769",
                            "mouse:99999999999999999999999,0"})
        EXPECT_FALSE(ParseKeyScript(bad, tokens, error)) << bad;
}

// The message has to quote the offending token, so that it can be found in a long script. Among
// the cases, "\n" is no escape in quoted text, the euro sign has no code page 437 byte, and a
// closing quote must be followed by white space or the end.
TEST(ParseKeyScript, ErrorsNameTheBadTokenAndAddNothing) {
    const struct {
        const char* script;
        const char* named;  // part of the message
    } cases[] = {
        {"Enter Bogus", "Bogus"},
        {"F13", "F13"},
        {"Ctrl+1", "Ctrl+1"},
        {"Ctrl+Alt", "Ctrl+Alt"},
        {"\"abc", "\"abc"},
        {R"("a\n")", R"("a\n)"},
        {"\"a€\"", "€"},
        {"\"ab\"Enter", "\"ab\""},
        {"wait:", "wait:"},
        {"wait:12ms", "wait:12ms"},
        {"wait:-5", "wait:-5"},
        {"wait:99999999999", "wait:99999999999"},
        {"shot:", "shot:"},
        {"mouse:5", "mouse:5"},
        {"mouse:a,b", "mouse:a,b"},
        {"mouse:40000,0", "mouse:40000,0"},
        {"button:middle", "button:middle"},
    };
    for (const auto& c : cases) {
        // The list starts with one token that must be the only one left. In "Enter Bogus" the
        // first token is good, yet it may not be added once the second fails.
        std::vector<ScriptToken> tokens(1);
        std::string error;
        EXPECT_FALSE(ParseKeyScript(c.script, tokens, error)) << c.script;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.script << " -> " << error;
        EXPECT_EQ(tokens.size(), 1u) << c.script;
    }
}

// Several scripts can be joined by parsing them one after another into the same list.
TEST(ParseKeyScript, ParsedTokensAreAppended) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("Esc", tokens, error));
    ASSERT_TRUE(ParseKeyScript("Enter", tokens, error));
    EXPECT_EQ(KeyWords(tokens), (std::vector<uint16_t>{0x011B, 0x1C0D}));
}

TEST(CharacterKeyWord, LettersShareTheirKeyInBothCases) {
    for (char c = 'a'; c <= 'z'; ++c) {
        uint16_t lower = CharacterKeyWord(static_cast<uint8_t>(c));
        // In ASCII a capital letter lies 32 below its small one. Both come from the same key, so
        // the high bytes must agree while the low bytes differ.
        uint16_t upper = CharacterKeyWord(static_cast<uint8_t>(c - 32));
        EXPECT_EQ(lower & 0xFF, c);
        EXPECT_NE(lower >> 8, 0) << c;
        EXPECT_EQ(lower >> 8, upper >> 8) << c;
    }
    // Character 0x0D gives the Enter key and not Ctrl+M, which has the same character but scan
    // code 0x32; likewise 0x1B gives Esc.
    EXPECT_EQ(CharacterKeyWord(0x0D), 0x1C0D);
    EXPECT_EQ(CharacterKeyWord(0x1B), 0x011B);
}

}  // namespace
