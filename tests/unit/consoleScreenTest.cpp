// The screen buffer: writing, wrapping, scrolling, tabs, backspace, clearing and escape sequences.

#include "tests/unit/consoleTestSupport.h"

#include <cstring>

namespace {

using Screen = ConsoleTest;

// A std::string rather than a literal, so that ESC + "[2J" concatenates instead of adding
// pointers.
const std::string ESC = "\x1b";

// ------------------------------------------------ writing

TEST_F(Screen, TextGoesIntoCellsWithTheCurrentAttribute) {
    WinTextcolor(w, 4);
    WinPuts(w, "abc");
    EXPECT_EQ(row(1, 1, 3), "abc");
    // The high half of an attribute is the background and the low half the text colour: white 7
    // and colour 4 give 0x74.
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(*attrCell(w, x, 1), 0x74);
    EXPECT_EQ(*attrCell(w, 4, 1), plainAttribute);
    expectCursor(4, 1);
}

TEST_F(Screen, AFullRowMovesToTheNextRowAtOnceAndANewlineThenLeavesAnEmptyRow) {
    WinPuts(w, std::string(80, 'x').c_str());
    // The 80th character itself moves the cursor to row 2, so the newline goes on from there to
    // row 3 and row 2 stays empty.
    expectCursor(1, 2);
    WinPutchar(w, '\n');
    expectCursor(1, 3);
    EXPECT_EQ(rowText(2), "");
}

TEST_F(Screen, ANewlineOnTheLastRowScrollsBothPlanes) {
    WinPuts(w, "top\nsecond");
    WinGotoxy(w, 1, 25);
    WinPuts(w, "bottom");
    w->editStartY = 25;
    // Set after the text is written, so only the row that the scroll brings in takes it:
    // background 1 with text colour 0 is 0x10, while row 24 keeps its old attribute.
    WinTextbackground(w, 1);
    WinPutchar(w, '\n');
    EXPECT_EQ(rowText(1), "second");
    EXPECT_EQ(rowText(24), "bottom");
    EXPECT_EQ(rowText(25), "");
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(*attrCell(w, x, 25), 0x10);
    EXPECT_EQ(*attrCell(w, 1, 24), plainAttribute);
    EXPECT_EQ(w->editStartY, 24);   // the edited line moves up with the text
    expectCursor(1, 25);
}

TEST_F(Screen, WritingTheLastCellOfTheLastRowScrolls) {
    WinGotoxy(w, 1, 25);
    WinPuts(w, std::string(80, 'y').c_str());
    EXPECT_EQ(row(24), std::string(80, 'y'));
    // The 80th character wraps at once, and on row 25 that wrap is a scroll, so the full row is
    // already on row 24.
    EXPECT_EQ(rowText(25), "");
    expectCursor(1, 25);
}

TEST_F(Screen, BackspaceMovesLeftWithoutErasingAndStopsAtColumnOne) {
    WinPuts(w, "ab\b");
    expectCursor(2, 1);
    EXPECT_EQ(row(1, 1, 2), "ab");
    WinPuts(w, "\b\b\b");
    expectCursor(1, 1);
    // The newline and x leave the cursor at column 2 of row 2; the first backspace reaches column
    // 1 and the second has no effect.
    WinPuts(w, "\nx\b\b");
    expectCursor(1, 2);   // never back to the previous row
}

TEST_F(Screen, ATabWritesEightBlanksAcrossTheRowEnd) {
    WinGotoxy(w, 75, 1);
    WinPuts(w, "ab\tz");   // the tab starts at column 77
    // A tab is eight blanks, not a move to a tab stop: four fill columns 77 to 80, four go to row
    // 2, z takes column 5 and the cursor ends at 6.
    expectCursor(6, 2);
    WinGotoxy(w, 75, 3);
    WinPutchar(w, '\t');
    expectCursor(3, 4);     // eight blanks: six on row 3, the last two on row 4
}

TEST_F(Screen, CarriageReturnAndOtherControlsAreStoredAsCells) {
    WinPuts(w, "a\rb\x01");
    EXPECT_EQ(row(1, 1, 4), std::string("a\rb\x01"));
    expectCursor(5, 1);
}

TEST_F(Screen, WinPutcharReturnsTheCharacterAsASignedByte) {
    // 200 does not fit in a signed byte and comes back as 200 - 256 = -56, though the cell checked
    // below holds 200.
    EXPECT_EQ(WinPutchar(w, 200), -56);
    EXPECT_EQ(WinPutchar(w, 'a'), 'a');
    EXPECT_EQ(*charCell(w, 1, 1), 200);
}

// ------------------------------------------------ cursor and clearing

TEST_F(Screen, GotoxyClampsEveryPositionToTheGrid) {
    struct Case { int x, y, wantX, wantY; };
    const Case cases[] = {
        {0, 0, 1, 1}, {-5, 3, 1, 3}, {81, 1, 80, 1}, {10, 26, 10, 25}, {1000, -1000, 80, 1},
        {80, 25, 80, 25},
    };
    for (const Case& c : cases) {
        WinGotoxy(w, c.x, c.y);
        EXPECT_EQ(WinWherex(w), c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(WinWherey(w), c.wantY) << c.x << "," << c.y;
    }
    // The last case left the cursor at column 80 of row 25. The o fills that cell and scrolls,
    // which puts it on row 24, and the k starts the new row 25.
    WinPuts(w, "ok");   // a write after a clamped move stays inside the buffer
    EXPECT_EQ(*charCell(w, 80, 24), 'o');
    expectCursor(2, 25);
}

TEST_F(Screen, MoveCursorStepsInReadingOrder) {
    WinGotoxy(w, 2, 2);
    // Counting cells from 0 in rows of 80, column 2 of row 2 is cell 81; three back is cell 78,
    // which is column 79 of row 1.
    moveCursor(w, -3);
    expectCursor(79, 1);
    moveCursor(w, -200);
    expectCursor(1, 1);
    moveCursor(w, 85);
    expectCursor(6, 2);
    WinGotoxy(w, 80, 25);
    // One step on is cell 2000, column 1 of a row 26; the row is held at 25 and the column stays
    // 1, so the cursor does not remain at column 80.
    moveCursor(w, 1);   // past the last cell: clamped
    expectCursor(1, 25);
}

TEST_F(Screen, ClrscrUsesThePlainAttributeAndKeepsTheColours) {
    WinTextcolor(w, 2);
    WinTextbackground(w, 1);
    WinPuts(w, "abc\ndef");
    WinClrscr(w);
    expectCursor(1, 1);
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(rowText(y), "");
    // Text colour 2 on background 1 would give 0x12, so a plain cell shows that clearing the
    // screen ignores the current colours. Clearing to the row end does use them.
    EXPECT_EQ(*attrCell(w, 1, 1), plainAttribute);
    EXPECT_EQ(*attrCell(w, 80, 25), plainAttribute);
    EXPECT_EQ(w->textColor, 2);
    EXPECT_EQ(w->backColor, 1);
}

TEST_F(Screen, ClreolBlanksToTheRowEndAndLeavesTheCursor) {
    // Exactly 80 characters wrap by themselves, so "next" lands on row 2 without a newline and
    // would show a clear that ran past the row end.
    WinPuts(w, std::string(80, 'q').c_str());
    WinPuts(w, "next");
    WinGotoxy(w, 5, 1);
    WinTextcolor(w, 4);
    WinClreol(w);
    EXPECT_EQ(rowText(1), "qqqq");
    EXPECT_EQ(*attrCell(w, 80, 1), 0x74);
    EXPECT_EQ(rowText(2), "next");
    expectCursor(5, 1);
}

// ------------------------------------------------ escape sequences

struct Move {
    int x, y;
    const char* sequence;   // after the escape character
    int wantX, wantY;
};

TEST_F(Screen, CursorSequencesMoveAndClampWithMissingParametersAsOne) {
    // Every case starts at column 10, row 5. H, f and R take the row first: "[3;10H" ends at x 10,
    // y 3. An empty or zero position counts as 1, and a number too large for a 32-bit int must
    // still end at the edge of the grid.
    const Move moves[] = {
        {10, 5, "[5C", 15, 5},   {10, 5, "[C", 11, 5},     {10, 5, "[2A", 10, 3},
        {10, 5, "[A", 10, 4},    {10, 5, "[3B", 10, 8},    {10, 5, "[B", 10, 6},
        {10, 5, "[4D", 6, 5},    {10, 5, "[D", 9, 5},      {10, 5, "[H", 1, 1},
        {10, 5, "[3;10H", 10, 3}, {10, 5, "[3;10f", 10, 3}, {10, 5, "[;10H", 10, 1},
        {10, 5, "[3H", 1, 3},    {10, 5, "[3;H", 1, 3},    {10, 5, "[f", 1, 1},
        {10, 5, "[50A", 10, 1},  {10, 5, "[50B", 10, 25},  {10, 5, "[100C", 80, 5},
        {10, 5, "[100D", 1, 5},  {10, 5, "[99;200H", 80, 25}, {10, 5, "[0;0H", 1, 1},
        {10, 5, "[99999999999C", 80, 5}, {10, 5, "[4;7R", 7, 4}, {10, 5, "[R", 1, 1},
    };
    for (const Move& m : moves) {
        WinGotoxy(w, m.x, m.y);
        WinPuts(w, (ESC + m.sequence).c_str());
        EXPECT_EQ(w->cursorX, m.wantX) << m.sequence;
        EXPECT_EQ(w->cursorY, m.wantY) << m.sequence;
        EXPECT_EQ(w->inEscape, 0) << m.sequence;
    }
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(rowText(y), "") << "a sequence printed text";
}

TEST_F(Screen, SaveAndRestoreTheCursor) {
    WinGotoxy(w, 7, 3);
    WinPuts(w, (ESC + "[s" + "some output\nmore").c_str());
    WinPuts(w, (ESC + "[u").c_str());
    expectCursor(7, 3);
    // The parameters are row 12, column 40. This replaces the position saved by "[s", which is why
    // the later "[u" goes to 40, 12 and not back to 7, 3.
    WinPuts(w, (ESC + "[12;40R").c_str());   // R saves what it reached
    WinGotoxy(w, 1, 1);
    WinPuts(w, (ESC + "[u").c_str());
    expectCursor(40, 12);
}

TEST_F(Screen, RestoreBeforeAnySaveGoesHome) {
    WinGotoxy(w, 30, 10);
    WinPuts(w, (ESC + "[u").c_str());
    expectCursor(1, 1);
}

TEST_F(Screen, ClearSequencesClearOnlyForTwo) {
    WinPuts(w, "keep");
    // With no parameter, 0 or 1, J changes neither text nor cursor.
    WinPuts(w, (ESC + "[J" + ESC + "[0J" + ESC + "[1J").c_str());
    EXPECT_EQ(rowText(1), "keep");
    expectCursor(5, 1);
    WinTextcolor(w, 4);
    WinGotoxy(w, 3, 3);
    WinPuts(w, (ESC + "[2J").c_str());
    EXPECT_EQ(rowText(1), "");
    EXPECT_EQ(*attrCell(w, 1, 1), plainAttribute);
    expectCursor(1, 1);
}

TEST_F(Screen, EraseToEndOfRowSequence) {
    WinPuts(w, "abcdef");
    WinGotoxy(w, 3, 1);
    // The cell under the cursor is erased too: from column 3 on, c to f go and "ab" is left.
    WinPuts(w, (ESC + "[K").c_str());
    EXPECT_EQ(rowText(1), "ab");
    expectCursor(3, 1);
}

struct Rendition {
    const char* sequence;
    int text, back, bright;
};

TEST_F(Screen, GraphicRenditionFromABlackOnWhiteStart) {
    // Sequence colours number red 1 and blue 4, the console the other way round, so 31 gives 4, 34
    // gives 1 and 33 gives 6. Parameters apply from left to right: in "[31;7m" the text becomes 4
    // and is then swapped with background 7. After 5, a 1 or 2 turns bright off again. An empty
    // parameter is 0, a reset, so "[31;m" ends plain but "[;31m" ends red.
    const Rendition cases[] = {
        {"[31m", 4, 7, 0}, {"[32m", 2, 7, 0}, {"[33m", 6, 7, 0}, {"[34m", 1, 7, 0},
        {"[35m", 5, 7, 0}, {"[36m", 3, 7, 0}, {"[37m", 7, 7, 0}, {"[30m", 0, 7, 0},
        {"[41m", 0, 4, 0}, {"[42m", 0, 2, 0}, {"[43m", 0, 6, 0}, {"[44m", 0, 1, 0},
        {"[45m", 0, 5, 0}, {"[46m", 0, 3, 0}, {"[47m", 0, 7, 0}, {"[40m", 0, 0, 0},
        {"[7m", 7, 0, 0},  {"[5m", 0, 7, 1},  {"[6m", 0, 7, 1},  {"[5;1m", 0, 7, 0},
        {"[5;2m", 0, 7, 0}, {"[32;44m", 2, 1, 0}, {"[31;7m", 7, 4, 0}, {"[99m", 0, 7, 0},
        {"[31;0m", 0, 7, 0}, {"[31;m", 0, 7, 0}, {"[;31m", 4, 7, 0},
    };
    for (const Rendition& r : cases) {
        // Colours persist between writes, so each case needs this reset to start from black on
        // white.
        WinPuts(w, (ESC + "[0m").c_str());
        WinPuts(w, (ESC + r.sequence).c_str());
        EXPECT_EQ(w->textColor, r.text) << r.sequence;
        EXPECT_EQ(w->backColor, r.back) << r.sequence;
        EXPECT_EQ(w->bright, r.bright) << r.sequence;
    }
}

TEST_F(Screen, RenditionWithoutParametersResetsAndOutputUsesIt) {
    WinPuts(w, (ESC + "[31;44;5m").c_str());
    WinPutchar(w, 'r');
    // Bright is the top bit, 0x80; 44 gives background 1 and 31 gives text 4, together 0x94.
    EXPECT_EQ(*attrCell(w, 1, 1), 0x80 | 0x14);
    WinPuts(w, (ESC + "[m" + "n").c_str());
    EXPECT_EQ(*attrCell(w, 2, 1), plainAttribute);
    EXPECT_EQ(w->bright, 0);
}

TEST_F(Screen, AtMostTwentyParametersAreTaken) {
    std::string twenty = ESC + "[";
    // Nineteen zeros make 31 the twentieth parameter, the last one that is taken.
    for (int i = 0; i < 19; ++i) twenty += "0;";
    WinPuts(w, (twenty + "31m").c_str());
    EXPECT_EQ(w->textColor, 4);
    WinPuts(w, (ESC + "[0m").c_str());
    std::string more = ESC + "[";
    // Here 31 and 32 come twenty-first and twenty-second, so only the zeros count and the text
    // colour stays 0.
    for (int i = 0; i < 20; ++i) more += "0;";
    WinPuts(w, (more + "31;32m").c_str());
    EXPECT_EQ(w->textColor, 0);
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(rowText(y), "");
}

TEST_F(Screen, PrivateAndUnknownSequencesDoNothing) {
    WinPuts(w, (ESC + "[?25h" + ESC + "[5X" + ESC + "[=3h").c_str());
    EXPECT_EQ(rowText(1), "");
    expectCursor(1, 1);
}

TEST_F(Screen, ASequenceNotStartingWithABracketShowsCode23AndTheRest) {
    WinPuts(w, (ESC + "(B").c_str());
    // The character after the escape decides that this is no sequence and takes no cell itself:
    // "(" is missing here, and the 1 of "12x" below. The literal is split because B is a hex digit
    // and would otherwise join the \x17.
    EXPECT_EQ(row(1, 1, 2), "\x17" "B");
    expectCursor(3, 1);
    WinPuts(w, (ESC + "12x" + "!").c_str());
    EXPECT_EQ(row(1, 3, 6), "\x17" "2x!");
}

TEST_F(Screen, ASequenceMaySpreadOverManyWrites) {
    WinGotoxy(w, 1, 1);
    // The collected part has to survive between calls, even in the middle of a number: the 1 and 0
    // of column 10 arrive separately.
    for (const char* piece : {"\x1b", "[", "3;", "1", "0", "H"}) WinPuts(w, piece);
    expectCursor(10, 3);
    WinPutchar(w, 27);
    WinPutchar(w, '[');
    WinPutchar(w, '3');
    WinPutchar(w, '1');
    WinPutchar(w, 'm');
    EXPECT_EQ(w->textColor, 4);
    EXPECT_EQ(rowText(3), "");
}

TEST_F(Screen, ASequenceThatFillsTheBufferIsDroppedAndShownAsText) {
    std::string digits(300, '7');
    WinPuts(w, (ESC + "[" + digits + "m").c_str());
    EXPECT_EQ(w->inEscape, 0);
    EXPECT_LT(w->escapeLength, consoleSize::escapeBuffer);
    // The final m arrives after the sequence was given up, so it is plain text and changes no
    // colour.
    EXPECT_EQ(w->textColor, 0);
    // Code 23 for the escape character, the 199 collected characters, then the rest as text.
    std::string shown = row(1) + row(2) + row(3) + row(4);
    std::string expected = "\x17[" + digits + "m";
    // The expected text is 303 characters and four rows hold 320, so only the front of the rows is
    // compared.
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    // The console works normally afterwards.
    WinPuts(w, (ESC + "[H" + "ok").c_str());
    EXPECT_EQ(row(1, 1, 2), "ok");
}

TEST_F(Screen, AnEscapeInsideADroppedSequenceStartsNothing) {
    // With the bracket this makes 198 collected characters, so the inner escape is the 199th, the
    // one that fills the buffer.
    std::string filler(197, ';');
    WinPuts(w, (ESC + "[" + filler + ESC + "[2J").c_str());   // the inner escape is collected text
    EXPECT_EQ(w->inEscape, 0);
    EXPECT_EQ(*charCell(w, 1, 1), 0x17);
    // Cell 200 in reading order: two full rows are 160, and 40 more reach column 40 of row 3.
    EXPECT_EQ(*charCell(w, 40, 3), 0x17);   // 23, "[", 197 ";", then the inner escape as 23
    // Had the inner escape started a sequence, "[2J" would have cleared the screen instead of
    // appearing on it.
    EXPECT_EQ(row(3, 41, 43), "[2J");
}

}  // namespace
