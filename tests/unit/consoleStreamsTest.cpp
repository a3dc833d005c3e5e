// The console streams: the one-line string stream, the window streams and files.

#include "tests/unit/consoleTestSupport.h"

#include <cstring>

namespace {

// Checks where console text goes for each kind of stream argument. Text for stdstr collects in
// stdstrbuff, with StrInx as the fill position until a newline ends the line; stdout and stderr
// reach the window, a temporary file gets its text alone, and a null stream writes nothing. The
// tests start on a 25 by 80 console without a view and read its cells directly, while the one that
// needs the emitted text reopens it as a capturing stream view. StrInx outlives a test, so it is
// set to 0 before each one.
class Streams : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StrInx = 0;
    }
};

// ------------------------------------------------ string stream

TEST_F(Streams, CharactersCollectUntilANewlineEndsTheLine) {
    for (char c : std::string("Int\n")) WinPutc(w, c, stdstr);
    EXPECT_STREQ(stdstrbuff, "Int");
    EXPECT_EQ(StrInx, 0);
}

TEST_F(Streams, FormattingWithAFinalNewlineEndsTheLine) {
    TextWinFprintf(stdstr, "%s\n", "Prelude.hs");
    EXPECT_STREQ(stdstrbuff, "Prelude.hs");
    EXPECT_EQ(StrInx, 0);
    TextWinFprintf(stdstr, "x");
    TextWinFprintf(stdstr, "y\n");
    EXPECT_STREQ(stdstrbuff, "xy");
    EXPECT_EQ(StrInx, 0);
}

TEST_F(Streams, AnInnerNewlineIsAnOrdinaryCharacter) {
    // The result counts the characters written: 3 + 1 + 3 = 7. The line is still open, so the text
    // is compared by length and not by a terminator.
    EXPECT_EQ(TextWinFprintf(stdstr, "one\ntwo"), 7);
    EXPECT_EQ(StrInx, 7);
    EXPECT_EQ(std::string(stdstrbuff, 7), "one\ntwo");
}

TEST_F(Streams, AnEmptyTextChangesNothing) {
    TextWinFprintf(stdstr, "ab");
    TextWinFprintf(stdstr, "%s", "");
    EXPECT_EQ(StrInx, 2);
    // Ending the line shows that the empty text neither closed it nor moved the fill position.
    WinPutc(w, '\n', stdstr);
    EXPECT_STREQ(stdstrbuff, "ab");
}

TEST_F(Streams, LongLinesAreNeverCut) {
    std::string longText(5000, 'n');
    TextWinFprintf(stdstr, "%s", longText.c_str());
    for (int i = 0; i < 3000; ++i) WinPutc(w, 'c', stdstr);
    TextWinFprintf(stdstr, "%s\n", "end");
    EXPECT_EQ(std::string(stdstrbuff), longText + std::string(3000, 'c') + "end");
    EXPECT_EQ(StrInx, 0);
}

TEST_F(Streams, TheStringStreamIsNotNullAndANullStreamWritesNothing) {
    EXPECT_NE(stdstr, nullptr);
    EXPECT_NE(stdstr, stdout);
    EXPECT_NE(stdstr, stderr);
    TextWinFprintf(stdstr, "kept");
    EXPECT_EQ(TextWinFprintf(nullptr, "lost"), 0);
    WinPutc(w, 'z', nullptr);
    EXPECT_EQ(StrInx, 4);
    WinPutc(w, '\n', stdstr);
    EXPECT_STREQ(stdstrbuff, "kept");
    EXPECT_EQ(rowText(1), "");
}

TEST_F(Streams, WinPutcReturnsASignedByte) {
    // The byte 200 comes back as 200 - 256 = -56.
    EXPECT_EQ(WinPutc(w, 200, stdstr), -56);
    EXPECT_EQ(WinPutc(w, 200, stdout), -56);
    EXPECT_EQ(WinPutc(w, 'a', stderr), 'a');
}

// ------------------------------------------------ window streams and files

TEST_F(Streams, OutputAndErrorBothGoToTheWindowInTheCurrentColour) {
    TextWinPrintf("out ");
    WinTextcolor(w, 4);
    TextWinFprintf(stderr, "err");
    WinTextcolor(w, 0);
    WinPutc(w, '!', stdout);
    EXPECT_EQ(rowText(1), "out err!");
    EXPECT_EQ(*attrCell(w, 1, 1), plainAttribute);
    // Column 5 is the first letter of "err", after the four characters of "out ".
    EXPECT_EQ(*attrCell(w, 5, 1), 0x74);
    EXPECT_EQ(*attrCell(w, 8, 1), plainAttribute);
}

TEST_F(Streams, FormattedTextLongerThanTheLocalBufferReachesTheWindowWhole) {
    openStream("");
    std::string big(consoleSize::formatBuffer * 3, 'b');
    EXPECT_EQ(TextWinPrintf("%s|\n", big.c_str()), int(big.size()) + 2);
    EXPECT_EQ(output, big + "|\n");
    // Cleared so that the next comparison sees the second call's text alone.
    output.clear();
    EXPECT_EQ(WinFprintf(w, stderr, "%s\n", big.c_str()), int(big.size()) + 1);
    EXPECT_EQ(output, big + "\n");
}

TEST_F(Streams, OtherStreamsGoToTheFileAlone) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    TextWinFprintf(f, "%d-%s", 42, "file");
    WinPutc(w, '\n', f);
    consoleFlush(f);
    std::rewind(f);
    char text[32] = {};
    ASSERT_NE(std::fgets(text, sizeof text, f), nullptr);
    EXPECT_STREQ(text, "42-file\n");
    std::fclose(f);
    EXPECT_EQ(rowText(1), "");
    EXPECT_EQ(StrInx, 0);
}

TEST_F(Streams, WindowRoutinesWriteToTheGivenWindow) {
    TextWindowRecord* other = consoleCreate(5, 20, ViewKind::none);
    WinPrintf(other, "%s", "there");
    WinFprintf(other, stdout, "!");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(charCell(other, 1, 1)), 6), "there!");
    EXPECT_EQ(rowText(1), "");
    // TearDown destroys only w, so this second console must be destroyed here.
    consoleDestroy(other);
}

}  // namespace
