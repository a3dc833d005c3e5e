// The byte sequences a terminal sends, as key codes.

#include <gtest/gtest.h>

#include <string>

#include "console/view.h"

namespace {

// Checks decodeTerminalKey, which turns the bytes at the head of a buffer into one key code and
// returns how many bytes it used. A result of 0 means that the sequence may still grow, unless the
// caller passes the final flag. The used count matters as much as the code, because a reader
// advances by it.
struct KeyCase {
    std::string bytes;
    int code;
    size_t used;
};

TEST(TerminalKeys, SequencesBecomeTheirKeyCodes) {
    // A complete sequence without a key is still consumed: "\x1b[15~x" gives code 0 and uses 5
    // bytes, which leaves the x. "\x1bx" starts no sequence, so the escape uses 1 byte and the x
    // is decoded next.
    const KeyCase cases[] = {
        {"\x1b[A", key::up, 3},      {"\x1b[B", key::down, 3},
        {"\x1b[C", key::right, 3},   {"\x1b[D", key::left, 3},
        {"\x1b[H", key::home, 3},    {"\x1b[F", key::end, 3},
        {"\x1bOH", key::home, 3},    {"\x1bOF", key::end, 3},
        {"\x1bOA", key::up, 3},      {"\x1b[1~", key::home, 4},
        {"\x1b[7~", key::home, 4},   {"\x1b[4~", key::end, 4},
        {"\x1b[8~", key::end, 4},    {"\x1b[2~", key::insert, 4},
        {"\x1b[3~", key::del, 4},    {"\x1b[5~", 0, 4},
        {"\x1b[1;5C", key::right, 6}, {"\x1b[3;2~", key::del, 6},
        {"\x1b[15~x", 0, 5},         {"\x1bx", key::escape, 1},
        {"\x1b[99999999999;1R", 0, 16},   // a late cursor report: no key, no overflow
        {"\r", key::enter, 1},       {"\n", key::enter, 1},
        {"\x7f", key::backspace, 1}, {"\b", key::backspace, 1},
        {"\x03", key::stop, 1},      {"\x04", key::endOfInput, 1},
        {"\t", 9, 1},                {"a", 'a', 1},
        {std::string(1, '\0'), 0, 1},
        {"\xc3\xa9", 0xe9, 2},        {"\xc3\xbf", 0xff, 2},
        {"\xc3\x92", 0xd2, 2},        // 210 has Delete's low byte but is a character
        {"\xe2\x82\xac", '?', 3},     {"\xf0\x9f\x98\x80", '?', 4},
        {"\xc3" "a", '?', 1},         {"\x80", '?', 1},
        {"\xe9" "t", '?', 1},         // a Latin-1 byte is not UTF-8
    };
    for (const KeyCase& c : cases) {
        // If the decoder leaves the code unset, this start value shows up in the failure.
        int code = 12345;
        size_t used = decodeTerminalKey(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                        c.bytes.size(), false, &code);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
    }
}

TEST(TerminalKeys, AnUnfinishedSequenceWaitsUnlessItIsFinal) {
    const std::string unfinished[] = {"\x1b", "\x1b[", "\x1b[1", "\x1bO", "\xc3"};
    for (const std::string& b : unfinished) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(b.data());
        int code = 12345;
        EXPECT_EQ(decodeTerminalKey(bytes, b.size(), false, &code), 0u)
            << testing::PrintToString(b);
        // The same bytes must all be consumed once no more can follow; a reader would otherwise
        // stay at this position for good.
        EXPECT_EQ(decodeTerminalKey(bytes, b.size(), true, &code), b.size())
            << testing::PrintToString(b);
    }
    int code = 0;
    const unsigned char lone[] = {0x1b};
    decodeTerminalKey(lone, 1, true, &code);
    EXPECT_EQ(code, key::escape);
}

}  // namespace
