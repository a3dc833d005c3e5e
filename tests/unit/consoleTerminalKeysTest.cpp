// The byte sequences a terminal sends, as key codes.

#include <gtest/gtest.h>

#include <string>

#include "console/view.h"

namespace {

struct KeyCase {
    std::string bytes;
    bool utf8;
    int code;
    size_t used;
};

TEST(TerminalKeys, SequencesBecomeTheirKeyCodes) {
    const KeyCase cases[] = {
        {"\x1b[A", false, key::up, 3},      {"\x1b[B", false, key::down, 3},
        {"\x1b[C", false, key::right, 3},   {"\x1b[D", false, key::left, 3},
        {"\x1b[H", false, key::home, 3},    {"\x1b[F", false, key::end, 3},
        {"\x1bOH", false, key::home, 3},    {"\x1bOF", false, key::end, 3},
        {"\x1bOA", false, key::up, 3},      {"\x1b[1~", false, key::home, 4},
        {"\x1b[7~", false, key::home, 4},   {"\x1b[4~", false, key::end, 4},
        {"\x1b[8~", false, key::end, 4},    {"\x1b[2~", false, key::insert, 4},
        {"\x1b[3~", false, key::del, 4},    {"\x1b[5~", false, 0, 4},
        {"\x1b[1;5C", false, key::right, 6}, {"\x1b[3;2~", false, key::del, 6},
        {"\x1b[15~x", false, 0, 5},         {"\x1bx", false, key::escape, 1},
        {"\r", false, key::enter, 1},       {"\n", false, key::enter, 1},
        {"\x7f", false, key::backspace, 1}, {"\b", false, key::backspace, 1},
        {"\x03", false, key::stop, 1},      {"\t", false, 9, 1},
        {"a", false, 'a', 1},               {std::string(1, '\0'), false, 0, 1},
        {"\xe9", false, 0xe9, 1},           {"\xd2", false, 0xd2, 1},
        {"\xc3\xa9", true, 0xe9, 2},        {"\xc3\xbf", true, 0xff, 2},
        {"\xe2\x82\xac", true, '?', 3},     {"\xf0\x9f\x98\x80", true, '?', 4},
        {"\xc3" "a", true, '?', 1},         {"\x80", true, '?', 1},
    };
    for (const KeyCase& c : cases) {
        int code = 12345;
        size_t used = decodeTerminalKey(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                        c.bytes.size(), false, c.utf8, &code);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
    }
}

TEST(TerminalKeys, AnUnfinishedSequenceWaitsUnlessItIsFinal) {
    const std::string unfinished[] = {"\x1b", "\x1b[", "\x1b[1", "\x1bO", "\xc3"};
    for (const std::string& b : unfinished) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(b.data());
        int code = 12345;
        EXPECT_EQ(decodeTerminalKey(bytes, b.size(), false, true, &code), 0u)
            << testing::PrintToString(b);
        EXPECT_EQ(decodeTerminalKey(bytes, b.size(), true, true, &code), b.size())
            << testing::PrintToString(b);
    }
    int code = 0;
    const unsigned char lone[] = {0x1b};
    decodeTerminalKey(lone, 1, true, false, &code);
    EXPECT_EQ(code, key::escape);
}

}  // namespace
