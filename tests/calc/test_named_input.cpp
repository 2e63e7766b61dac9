// User input named in a message: control bytes and broken UTF-8 escaped,
// other alphabets kept, long tokens cut.
#include <gtest/gtest.h>

#include "format.h"

namespace quorvel {
namespace {

TEST(NamedInput, EscapesControlsAndBrokenUtf8AndKeepsOtherAlphabets) {
    using namespace std::string_literals;
    struct Case {
        std::string input, named;
    };
    const Case cases[] = {
        {"Ah", "Ah"},
        {"", ""},
        {"\x1b[31mRED\x1b[0m", "\\x1B[31mRED\\x1B[0m"},
        {"A\0h"s, "A\\x00h"},
        {"tab\there\nand\x7f", "tab\\x09here\\x0Aand\\x7F"},
        {"\xC5\xBDh", "\xC5\xBDh"},                   // Žh
        {"\xD9\xA3", "\xD9\xA3"},                     // Arabic-Indic three
        {"\xF0\x9F\x82\xA1", "\xF0\x9F\x82\xA1"},     // a playing card, four bytes
        {"\x8Eh", "\\x8Eh"},                          // Žh in a Windows code page
        {"\xC5", "\\xC5"},                            // a sequence cut short
        {"\xC0\xAF", "\\xC0\\xAF"},                   // an overlong slash
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(NamedInput(c.input), c.named) << c.named;
}

TEST(NamedInput, CutsAfterFortyCharactersNotBytes) {
    const std::string forty(40, 'x');
    EXPECT_EQ(NamedInput(forty), forty);
    EXPECT_EQ(NamedInput(forty + "y"), forty + "...");
    // Forty two-byte letters are forty characters; an escape counts as one.
    std::string letters;
    for (int i = 0; i < 40; ++i) letters += "\xC5\xBD";
    EXPECT_EQ(NamedInput(letters), letters);
    EXPECT_EQ(NamedInput(letters + "\x01"), letters + "...");
    EXPECT_EQ(NamedInput(std::string(39, 'x') + "\x01\x02"), std::string(39, 'x') + "\\x01...");
    // A line of a gigabyte names forty characters, not the line.
    EXPECT_EQ(NamedInput(std::string(1 << 20, '\0')).size(), 40u * 4 + 3);
}

} // namespace
} // namespace quorvel
