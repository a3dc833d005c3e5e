// The stream view: plain lines out, rubbed-out text dropped, prompts, lines read without echo.

#include "tests/unit/consoleTestSupport.h"

#include "console/view.h"

#include <string>
#include <vector>

namespace {

using StreamView = ConsoleTest;

struct OutputCase {
    const char* name;
    std::string printed;
    std::string want;
};

TEST_F(StreamView, ShowsWhatTheConsoleShowsLineByLine) {
    const OutputCase cases[] = {
        {"plain lines", "one\ntwo\n", "one\ntwo\n"},
        {"colours dropped", "\x1b[31mred\x1b[0m text\n", "red text\n"},
        {"progress rubbed out", "Reading 12\b\b  \b\b34\n", "Reading 34\n"},
        {"a whole progress text rubbed out", "abc\b\b\b   \b\b\bdone\n", "done\n"},
        {"erased to the line start", "abc\b\b\b   \n", "\n"},
        {"appended blanks are kept", "ab  \n", "ab  \n"},
        {"overwritten text", "abc\b\bXY\n", "aXY\n"},
        {"backspace over a blank keeps it", "a  \bb\n", "a b\n"},
        {"tab as blanks", "a\tb\n", "a        b\n"},
        {"erase to end of row", "abcdef\x1b[3D\x1b[K\n", "abc\n"},
        {"clear screen ends the line", "abc\x1b[2Jdef\n", "abc\ndef\n"},
        {"no newline, no output yet", "partial", ""},
    };
    for (const OutputCase& c : cases) {
        openStream("");
        WinPuts(w, c.printed.c_str());
        consoleFlush(stdout);
        EXPECT_EQ(output, c.want) << c.name;
    }
}

TEST_F(StreamView, LongLinesAreNotBrokenAtTheBufferWidth) {
    openStream("", 25, 80);
    std::string wide(250, 'w');
    TextWinPrintf("%s\n", wide.c_str());
    EXPECT_EQ(output, wide + "\n");
}

TEST_F(StreamView, ThePromptIsPrintedAsItIsAndTheLineIsNotEchoed) {
    openStream(":set\n:quit\n");
    TextWinPrintf("? ");
    EXPECT_EQ(output, "");
    EXPECT_EQ(WinGetc(w, stdin), ':');
    EXPECT_EQ(output, "? \n");   // the prompt, then the newline the console prints after the line
    std::string rest;
    for (int c; (c = WinGetc(w, stdin)) != '\n';) rest += char(c);
    EXPECT_EQ(rest, "set");
    TextWinPrintf("answer\n? ");
    EXPECT_EQ(WinGetc(w, stdin), ':');
    EXPECT_EQ(output, "? \nanswer\n? \n");
}

TEST_F(StreamView, TextAfterAnEmittedPromptJoinsItsLine) {
    openStream("x\n");
    TextWinPrintf("Name: ");
    EXPECT_EQ(WinGetc(w, stdin), 'x');
    EXPECT_EQ(WinGetc(w, stdin), '\n');
    TextWinPrintf("got it\n");
    EXPECT_EQ(output, "Name: \ngot it\n");
}

TEST_F(StreamView, TheEndOfTheInputIsEOFOnceAndForAll) {
    openStream("last");
    TextWinPrintf("? ");
    std::string got;
    for (int c; (c = WinGetc(w, stdin)) != '\n';) got += char(c);
    EXPECT_EQ(got, "last");   // a final line without its newline still counts
    TextWinPrintf("? ");
    EXPECT_EQ(WinGetc(w, stdin), EOF);
    EXPECT_EQ(WinGetc(w, stdin), EOF);
    EXPECT_EQ(WinGetch(w), EOF);
    TextWinPrintf("[Leaving]\n");
    EXPECT_EQ(output, "? \n? \n[Leaving]\n");
}

// Reads standard input up to the next newline (or the end of the input).
std::string readInputLine(TextWindowRecord* w) {
    std::string got;
    for (int c; (c = WinGetc(w, stdin)) != '\n' && c != EOF;) got += char(c);
    return got;
}

// The editor's 160 characters do not limit a piped line: the reader gets all of it, and only the
// history keeps the editor's share.
TEST_F(StreamView, InputLinesAreHandedOnWhole) {
    std::string longLine(100000, 'l');
    openStream(longLine + "\r\nnext\r\n" + std::string("a\0b\n", 4));
    EXPECT_EQ(readInputLine(w), longLine);
    EXPECT_EQ(readInputLine(w), "next");
    EXPECT_STREQ(w->history[0], longLine.substr(0, consoleSize::lineLength).c_str());
    EXPECT_EQ(readInputLine(w), "ab");
    EXPECT_EQ(WinGetc(w, stdin), EOF);
}

// A line the editor typed (a window command's keys in the queue) is not mistaken for the piped
// line before it.
TEST_F(StreamView, AnEditedLineAfterAPipedOneIsHandedOutItself) {
    openStream(std::string(200, 'p') + "\n");
    EXPECT_EQ(readInputLine(w).size(), 200u);
    typeText(":reload\r");
    EXPECT_EQ(readInputLine(w), ":reload");
}

TEST_F(StreamView, ReadLinesEnterTheHistory) {
    openStream("one\ntwo\n");
    for (int c; (c = WinGetc(w, stdin)) != '\n';) {}
    for (int c; (c = WinGetc(w, stdin)) != '\n';) {}
    EXPECT_EQ(WinGetc(w, stdin), EOF);
    EXPECT_STREQ(w->history[0], "two");
    EXPECT_STREQ(w->history[1], "one");
}

TEST_F(StreamView, SingleKeysAreReadFromTheInputWithReturnAs13) {
    openStream("a\n\xc3\xa9\xe9t\xc3");
    TextWinPrintf("key? ");
    EXPECT_EQ(WinGetch(w), 'a');
    EXPECT_EQ(output, "key? ");
    EXPECT_EQ(WinGetch(w), key::enter);
    EXPECT_EQ(WinGetch(w), 0xe9);   // one key for the two bytes of a UTF-8 character
    EXPECT_EQ(WinGetch(w), '?');    // a byte that is not UTF-8
    EXPECT_EQ(WinGetch(w), 't');    // the byte that broke the sequence is a key of its own
    EXPECT_EQ(WinGetch(w), '?');    // cut short by the end of the input
    EXPECT_EQ(WinGetch(w), EOF);
}

TEST_F(StreamView, ErrorTextJoinsTheOutputInOrder) {
    openStream("");
    TextWinPrintf("before\n");
    WinTextcolor(w, 4);
    TextWinFprintf(stderr, "ERROR: %s\n", "bad");
    WinTextcolor(w, 0);
    TextWinPrintf("after\n");
    EXPECT_EQ(output, "before\nERROR: bad\nafter\n");
}

TEST_F(StreamView, ClosingWritesAnUnfinishedLine) {
    openStream("");
    TextWinPrintf("no newline");
    streamFlush(w, true);
    EXPECT_EQ(output, "no newline");
}

// What the stream view hands to its output, write by write.
std::vector<std::string> writes;
void recordWrite(TextWindowRecord*, const char* bytes, size_t count) { writes.emplace_back(bytes, count); }

std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& p : pieces) all += p;
    return all;
}

// A long result written character by character, as the value printer does, costs a write per
// buffer-full, not per character or per line; what stands is written when the view is flushed,
// and nothing is lost or reordered on the way.
TEST_F(StreamView, ALongOutputTakesFewWrites) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string list = "[1";
    for (int k = 2; k <= 100000; ++k) list += "," + std::to_string(k);
    list += "]\n";
    std::string lines;
    for (int k = 1; k <= 50000; ++k) lines += std::to_string(k) + "\n";
    std::string unfinished(100000, 'u');   // an endless line still goes out as it grows
    const Case cases[] = {{"one long line", list}, {"many short lines", lines},
                          {"a line without its end", unfinished}};
    for (const Case& c : cases) {
        openStream("");
        w->capture = nullptr;
        w->writeHook = recordWrite;
        writes.clear();
        for (char ch : c.text) WinPutc(w, ch, stdout);
        size_t bound = c.text.size() / consoleSize::streamOutput + 2;
        EXPECT_LE(writes.size(), bound) << c.name;
        EXPECT_GE(writes.size(), 1u) << c.name << ": a full buffer goes out before the flush";
        consoleFlush(stdout);
        streamFlush(w, true);   // the close writes an unfinished line
        EXPECT_LE(writes.size(), bound + 1) << c.name;
        EXPECT_EQ(joined(writes), c.text) << c.name;
    }
}

// The view writes what it holds before it reads, so a prompt and the output before it show.
TEST_F(StreamView, CollectedOutputIsWrittenBeforeInputIsRead) {
    openStream("x\n");
    w->capture = nullptr;
    w->writeHook = recordWrite;
    writes.clear();
    TextWinPrintf("result\n? ");
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(WinGetc(w, stdin), 'x');
    EXPECT_EQ(joined(writes), "result\n? ");
    EXPECT_EQ(writes.size(), 1u);
}

}  // namespace
