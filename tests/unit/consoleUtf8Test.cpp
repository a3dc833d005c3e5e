// UTF-8 at the console's edges: what each reader makes of the bytes, and what the stream view writes.

#include "tests/unit/consoleTestSupport.h"

#include "console/view.h"

namespace {

// Runs one table of byte strings through three input paths, the terminal key decoder, the stream
// view's lines and its single keys, and expects the same characters from each. A second test goes
// the other way and reads back the bytes that the stream view writes to a file. Characters are
// single bytes from 0 to 255, and what does not fit or is malformed becomes '?'.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string chars;   // the console's characters, 0 to 255
};

// A valid start that breaks off counts once: "\xe2\x82" before z gives "?z". Bytes that can't form
// a start count singly, so the surrogate "\xed\xa0\x80" gives three marks. Literals are split
// where a following letter would be read as a further hex digit.
const DecodeCase decodeCases[] = {
    {"ASCII", "plain", "plain"},
    {"two-byte characters", "caf\xc3\xa9 \xc2\xa0\xc3\xbf", "caf\xe9 \xa0\xff"},
    {"C1 range", "\xc2\x80\xc2\x9f", "\x80\x9f"},
    {"beyond U+00FF, one each", "\xe2\x82\xac\xf0\x9f\x98\x80x", "??x"},
    {"largest code point", "\xf4\x8f\xbf\xbf", "?"},
    {"stray continuation bytes", "a\x80\xbf" "b", "a??b"},
    {"Latin-1 bytes", "\xe9t\xfc", "?t?"},
    {"never a first byte", "\xc0\xc1\xf5\xff", "????"},
    {"overlong forms", "\xc0\xaf\xe0\x80\xaf", "?????"},
    {"surrogate", "\xed\xa0\x80", "???"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????"},
    {"broken by an ASCII byte", "\xe2\x82" "z", "?z"},
    {"cut short at the end", "ok\xf0\x9f\x98", "ok?"},
};

std::string decodeAsTerminalKeys(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string chars;
    for (size_t i = 0; i < bytes.size();) {
        int code = 0;
        size_t used = decodeTerminalKey(b + i, bytes.size() - i, false, &code);
        // Zero means an unfinished sequence, but no more bytes will come, so it is decoded as
        // final. Without this the loop would not advance.
        if (used == 0) used = decodeTerminalKey(b + i, bytes.size() - i, true, &code);
        // Checked before the cast to char, which would hide a code above 255 by keeping its low
        // byte.
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 255);
        chars += char(code);
        i += used;
    }
    return chars;
}

using Utf8 = ConsoleTest;

// The terminal's keys, the stream view's lines and its single keys decode alike.
TEST_F(Utf8, EveryReaderDecodesTheSameWay) {
    for (const DecodeCase& c : decodeCases) {
        EXPECT_EQ(decodeAsTerminalKeys(c.bytes), c.chars) << c.name << ": terminal keys";

        openStream(c.bytes + "\n");
        std::string line;
        // k is an int so that the character 0xff, which the table contains, stays distinct from
        // EOF.
        for (int k; (k = WinGetc(w, stdin)) != '\n' && k != EOF;) line += char(k);
        EXPECT_EQ(line, c.chars) << c.name << ": stream lines";

        openStream(c.bytes);
        std::string keys;
        for (int k; (k = WinGetch(w)) != EOF;) keys += char(k);
        EXPECT_EQ(keys, c.chars) << c.name << ": stream keys";
    }
}

// Writing to a real file (a capture would take the characters as they are).
TEST_F(Utf8, TheStreamViewWritesUtf8) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // Destroys the console made by SetUp before w is overwritten.
    close();
    w = consoleCreate(25, 80, ViewKind::stream, nullptr, out);
    hWndText = w;
    TextWinPrintf("caf\xe9 \xa0\x80\xff!\n");
    TextWinPrintf("? ");
    // The prompt "? " has no newline to end it, so the output is flushed before the file is read
    // back.
    streamFlush(w, true);
    std::rewind(out);
    std::string written;
    for (int c; (c = std::fgetc(out)) != EOF;) written += char(c);
    std::fclose(out);
    EXPECT_EQ(written, "caf\xc3\xa9 \xc2\xa0\xc2\x80\xc3\xbf!\n? ");
}

}  // namespace
