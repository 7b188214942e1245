// credits.cpp -- credit texts stored scrambled, unscrambled in place once.
#include "viewer/credits.h"

#include <cstddef>

namespace {

// Holds two credit texts XORed in static storage and restores each in place on the first call of
// its accessor. The plain flag stops later calls from applying the XOR again, which would scramble
// the text once more.
constexpr unsigned char ScrambleKey = 0x5A;

template <std::size_t N>
struct Scrambled {
    char text[N];
    bool plain = false;
    // each byte xor the key xor its position
    constexpr Scrambled(const char (&s)[N]) : text{} {
        for (std::size_t i = 0; i < N - 1; ++i)
            text[i] = static_cast<char>(s[i] ^ ScrambleKey ^ static_cast<unsigned char>(i));
    }
    std::string_view Text() {
        if (!plain) {
            for (std::size_t i = 0; i < N - 1; ++i)
                text[i] = static_cast<char>(text[i] ^ ScrambleKey ^ static_cast<unsigned char>(i));
            plain = true;
        }
        // N counts the literal's terminating zero, so the view ends one short of it.
        return {text, N - 1};
    }
};

// constinit makes the constructor run at compile time.
constinit Scrambled titleCredit("Team KUBOLUX4, 2026");
constinit Scrambled statusCredit("(c) Team KUBOLUX4");

}  // namespace

std::string_view TitleCredit() {
    return titleCredit.Text();
}
std::string_view StatusCredit() {
    return statusCredit.Text();
}
