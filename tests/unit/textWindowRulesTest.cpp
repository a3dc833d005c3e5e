// The text window's platform-neutral rules: cells, selection runs, copy, paste, cut, keys, sizes.

#include "console/textWindowRules.h"
#include "tests/unit/consoleTestSupport.h"

#include <cstring>
#include <vector>

namespace {

class TextWindowRules : public ConsoleTest {
protected:
    char line[consoleSize::lineLength + 1] = {};

    void SetUp() override {
        ConsoleTest::SetUp();
        measured(25, 80);
    }
    void measured(int rows, int columns) {
        open(rows, columns);
        w->charWidth = 7;
        w->lineHeight = 15;
    }

    // Prints prompt, then shows text as the line being edited with its cursor at index.
    void editing(const char* prompt, const char* text, int index) {
        WinPuts(w, prompt);
        w->editStartX = w->cursorX;
        w->editStartY = w->cursorY;
        std::strcpy(line, text);
        w->editLine = line;
        w->editing = 1;
        w->editLength = int(std::strlen(line));
        WinPuts(w, line);
        moveCursor(w, index - w->editLength);
        w->editCursor = index;
    }
    void select(int x1, int y1, int x2, int y2) {
        w->selStartX = x1;
        w->selStartY = y1;
        w->selEndX = x2;
        w->selEndY = y2;
        w->selectionShown = 1;
    }
    // The screen cursor stands where the editor's index says.
    void expectEditorCursor() {
        long at = cellOffset(w, w->editStartX, w->editStartY) + w->editCursor;
        EXPECT_EQ(cellOffset(w, w->cursorX, w->cursorY), at);
    }
};

// ------------------------------------------------ cells

TEST_F(TextWindowRules, PixelToCell) {
    struct Case {
        int top, left, px, py, x, y;
    } cases[] = {
        {0, 0, 2, 2, 1, 1},      {0, 0, 8, 16, 1, 1},     {0, 0, 9, 17, 2, 2},
        {0, 0, 0, 0, 1, 1},      {3, 0, 2, 2, 1, 4},      {0, 5, 9, 2, 7, 1},
        {0, 0, 5000, 5000, 80, 25},   // limited to the buffer
        {0, 0, -40, -40, 1, 1},       // above and left of the window: still a cell of the buffer
        {2, 0, 2, -40, 1, 1},
    };
    for (const Case& c : cases) {
        w->topRow = c.top;
        w->leftColumn = c.left;
        int x = 0, y = 0;
        pixelToCell(w, c.px, c.py, &x, &y);
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
}

TEST_F(TextWindowRules, PaintedCellsOfAnUpdateRectangle) {
    struct Case {
        int top, left, right, bottom;
        CellRun want;
    } cases[] = {
        {0, 0, 80 * 7 + 3, 25 * 15 + 3, {1, 1, 80, 25}},
        {0, 0, 10000, 10000, {1, 1, 80, 25}},
        {17, 9, 16, 32, {2, 2, 2, 2}},        // exactly cell (2, 2)
        {0, 0, 3, 3, {1, 1, 1, 1}},           // the margin and the first pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintCellsOf(w, c.left, c.top, c.right, c.bottom), c.want) << c.left << "," << c.top;
    w->topRow = 5;
    EXPECT_EQ(paintCellsOf(w, 0, 0, 9, 17), (CellRun{1, 6, 1, 6}));
}

// ------------------------------------------------ selection

TEST_F(TextWindowRules, DragsDownAndBackAboveTheAnchor) {
    measured(25, 10);
    struct Step {
        int x, y;
        std::vector<CellRun> repaint, highlight;
        CellRun selection;
    } steps[] = {
        // Three rows down: both ends and everything between, the anchor highlighted too.
        {5, 5, {}, {{3, 2, 5, 5}}, {3, 2, 5, 5}},
        {5, 5, {}, {}, {3, 2, 5, 5}},                       // onto the end: nothing
        {2, 3, {{3, 3, 5, 5}}, {}, {3, 2, 2, 3}},           // back, still below the anchor
        {8, 4, {}, {{3, 3, 8, 4}}, {3, 2, 8, 4}},
        // Above the anchor: the cells below it repainted first, then the new ones highlighted.
        {1, 1, {{4, 2, 8, 4}}, {{1, 1, 2, 2}}, {1, 1, 3, 2}},
        {1, 1, {}, {}, {1, 1, 3, 2}},                       // onto the start: nothing
        {3, 2, {{1, 1, 3, 2}}, {}, {3, 2, 3, 2}},           // onto the anchor: no highlight left
        {4, 2, {}, {{3, 2, 4, 2}}, {3, 2, 4, 2}},
        {10, 1, {{4, 2, 4, 2}}, {{10, 1, 2, 2}}, {10, 1, 3, 2}},
    };
    selectionBegin(w, 3, 2);
    EXPECT_EQ(w->dragging, 1);
    EXPECT_EQ(w->buttonDown, 1);
    EXPECT_EQ((CellRun{w->selStartX, w->selStartY, w->selEndX, w->selEndY}), (CellRun{3, 2, 3, 2}));
    for (const Step& s : steps) {
        SelectionChange change = selectionDragTo(w, s.x, s.y);
        EXPECT_EQ(change.repaint, s.repaint) << "to " << s.x << "," << s.y;
        EXPECT_EQ(change.highlight, s.highlight) << "to " << s.x << "," << s.y;
        EXPECT_EQ((CellRun{w->selStartX, w->selStartY, w->selEndX, w->selEndY}), s.selection)
            << "to " << s.x << "," << s.y;
        EXPECT_EQ(w->anchorX, 3);
        EXPECT_EQ(w->anchorY, 2);
    }
    // What is painted highlighted follows the selection: never the anchor alone.
    EXPECT_TRUE(selectionHighlighted(w, 10, 1));
    EXPECT_TRUE(selectionHighlighted(w, 3, 2));
    EXPECT_FALSE(selectionHighlighted(w, 4, 2));
    EXPECT_FALSE(selectionHighlighted(w, 9, 1));
    selectionDragTo(w, 3, 2);
    EXPECT_FALSE(selectionHighlighted(w, 3, 2));
    w->dragging = 0;
    selectionDragTo(w, 5, 2);
    EXPECT_FALSE(selectionHighlighted(w, 4, 2));   // neither dragged nor shown
    w->selectionShown = 1;
    EXPECT_TRUE(selectionHighlighted(w, 4, 2));
}

TEST_F(TextWindowRules, DragPointerScrollsPastTheEdges) {
    struct Case {
        int px, py;
        DragPointer want;
    } cases[] = {
        {50, 50, {50, 50, 0}},    {-5, 50, {0, 50, 0}},   {500, 50, {296, 50, 0}},
        {50, -1, {50, 1, -1}},    {50, 0, {50, 0, 0}},    {50, 196, {50, 196, 0}},
        {50, 197, {50, 195, 1}},  {999, 999, {296, 195, 1}},
    };
    for (const Case& c : cases) {
        DragPointer d = dragPointer(c.px, c.py, 300, 200);
        EXPECT_EQ(d.x, c.want.x) << c.px << "," << c.py;
        EXPECT_EQ(d.y, c.want.y) << c.px << "," << c.py;
        EXPECT_EQ(d.scroll, c.want.scroll) << c.px << "," << c.py;
    }
}

TEST_F(TextWindowRules, ReleaseInTheEditedLineMovesTheEditor) {
    EXPECT_EQ(releaseEditIndex(w, 1, 1), -1);   // no line being read
    editing("? ", "abcd", 4);
    struct Case {
        int x, y, index;
    } cases[] = {{3, 1, 0}, {5, 1, 2}, {7, 1, 4}, {8, 1, -1}, {2, 1, -1}, {3, 2, -1}};
    for (const Case& c : cases) EXPECT_EQ(releaseEditIndex(w, c.x, c.y), c.index) << c.x;
}

TEST_F(TextWindowRules, SelectionInsideTheEditedLine) {
    editing("? ", "abcdef", 6);   // the line takes cells 3 to 8 of row 1
    struct Case {
        int x1, x2;
        bool inside;
    } cases[] = {{3, 8, true}, {5, 6, true}, {2, 5, false}, {5, 9, false}, {1, 1, false}};
    for (const Case& c : cases) {
        select(c.x1, 1, c.x2, 1);
        EXPECT_EQ(selectionInEditLine(w), c.inside) << c.x1 << "-" << c.x2;
    }
    select(3, 1, 8, 1);
    w->selectionShown = 0;
    EXPECT_FALSE(selectionInEditLine(w));
    w->selectionShown = 1;
    w->editing = 0;
    EXPECT_FALSE(selectionInEditLine(w));
}

// ------------------------------------------------ copy

TEST_F(TextWindowRules, CopyText) {
    measured(5, 10);
    WinPuts(w, "ab\ncd  e\nfg");
    struct Case {
        CellRun sel;
        const char* want;
    } cases[] = {
        // Two full rows and a part: rows without their trailing blanks, the last part with them.
        {{1, 1, 5, 3}, "ab\r\ncd  e\r\nfg   "},
        {{2, 1, 3, 1}, "b "},                  // one row: its blanks stay
        {{8, 1, 2, 2}, "\r\ncd"},              // a row part of blanks only: trimmed to nothing
        {{1, 1, 10, 2}, "ab\r\ncd  e     "},   // ending at a row's last column: no line break
    };
    for (const Case& c : cases) {
        select(c.sel.startX, c.sel.startY, c.sel.endX, c.sel.endY);
        std::string text = selectionCopyText(w);
        EXPECT_EQ(text, c.want);
        EXPECT_LE(text.size() + 1, selectionCopyBytes(w));
    }
    select(1, 1, 5, 3);
    EXPECT_EQ(selectionCopyBytes(w), size_t(25 + 4 + 1));
}

TEST_F(TextWindowRules, SelectedCharactersAcrossARowEnd) {
    measured(25, 10);
    WinPuts(w, "abc\ndef");
    char buffer[1024];
    EXPECT_FALSE(selectedCharacters(w, buffer));   // no selection shown
    select(2, 1, 2, 2);
    ASSERT_TRUE(selectedCharacters(w, buffer));
    EXPECT_STREQ(buffer, "bc       de");
    select(1, 1, 10, 25);                          // 250 cells
    ASSERT_TRUE(selectedCharacters(w, buffer));
    EXPECT_EQ(std::strlen(buffer), 250u);
    measured(25, 80);
    select(1, 1, 80, 25);                          // 2000 cells: 1023 of them
    ASSERT_TRUE(selectedCharacters(w, buffer));
    EXPECT_EQ(std::strlen(buffer), 1023u);
}

// ------------------------------------------------ paste

TEST_F(TextWindowRules, Paste) {
    const std::string l150(150, 'a'), l155(155, 'a'), l159(159, 'a'), t20(20, 'x');
    struct Case {
        std::string line;
        int cursor;
        std::string text;
        std::string want;
    } cases[] = {
        {"abcd", 2, "x\r\ny", "abx ycd"},   // two lines joined by one blank
        {"", 0, "x\ry", "x y"},
        {"", 0, "x\ny", "x y"},
        {"", 0, "x\r", "x "},               // a CR at the very end
        {"", 0, "x\n\r\n\ry", "x   y"},      // LF, CR LF, CR: three blanks
        {"ab", 2, "\x01\tz\x7f", "ab \tz "},
        {"ab", 0, "", "ab"},
        {l150, 150, t20, l150 + std::string(10, 'x')},      // past 160: overwrites the end
        {l150 + "bcd", 140, t20, std::string(140, 'a') + t20},
        {l155, 0, "xyz", "xyz" + l155},
        {l159, 0, "xyz", "xyz" + std::string(157, 'a')},    // pushed beyond 159: lost
    };
    for (const Case& c : cases) {
        measured(25, 80);
        editing("? ", c.line.c_str(), c.cursor);
        pasteIntoLine(w, c.text.c_str());
        EXPECT_EQ(std::string(line), c.want) << c.text;
        EXPECT_EQ(w->editLength, int(c.want.size()));
        EXPECT_EQ(w->editCursor, c.cursor);   // before the pasted text
        EXPECT_LE(std::strlen(line), size_t(consoleSize::lineLength));
        if (c.want.find('\t') != std::string::npos) continue;   // a tab is shown as eight cells
        expectEditorCursor();
        if (c.want.size() < 70) EXPECT_EQ(row(1, 3, 2 + int(c.want.size())), c.want) << "shown";
    }
}

TEST_F(TextWindowRules, PasteWithNoLineBeingReadDoesNothing) {
    WinPuts(w, "xyz");
    pasteIntoLine(w, "abc");
    EXPECT_EQ(rowText(1), "xyz");
    expectCursor(4, 1);
}

// ------------------------------------------------ cut and clear

TEST_F(TextWindowRules, CutAndClear) {
    struct Case {
        int cursor, from, to;   // selected indexes in the line
        bool done;
        const char* want;
        int wantCursor;
    } cases[] = {
        {6, 2, 3, true, "abef", 4},     // at 2 and 3, the cursor at the end stays at the end
        {1, 2, 3, true, "abef", 1},     // before the cut: stays
        {3, 2, 4, true, "abf", 2},      // inside: back to the cut's start
        {5, 0, 5, true, "", 0},
        {6, 2, 6, false, "abcdef", 6},  // one cell past the line's end
        {6, -1, 3, false, "abcdef", 6}, // one cell before its start
    };
    for (const Case& c : cases) {
        measured(25, 80);
        editing("? ", "abcdef", c.cursor);
        select(3 + c.from, 1, 3 + c.to, 1);
        EXPECT_EQ(removeSelectionFromLine(w), c.done) << c.from << "-" << c.to;
        EXPECT_STREQ(line, c.want);
        EXPECT_EQ(w->editLength, int(std::strlen(c.want)));
        EXPECT_EQ(w->editCursor, c.wantCursor);
        expectEditorCursor();
        EXPECT_EQ(row(1, 1, 8), (std::string("? ") + c.want + "      ").substr(0, 8));   // freed cells blank
    }
}

TEST_F(TextWindowRules, CutAcrossARowEnd) {
    measured(25, 10);
    editing("?", "abcdefghijkl", 12);   // cells 2 to 10 of row 1, 1 to 3 of row 2
    select(9, 1, 2, 2);                 // indexes 7 to 10: h i j k
    EXPECT_TRUE(removeSelectionFromLine(w));
    EXPECT_STREQ(line, "abcdefgl");
    EXPECT_EQ(w->editCursor, 8);
    expectEditorCursor();
    EXPECT_EQ(rowText(1), "?abcdefgl");
    EXPECT_EQ(rowText(2), "");
}

// ------------------------------------------------ keys

TEST_F(TextWindowRules, KeyDown) {
    using V = KeyDownAction;
    struct Case {
        int code;
        bool extended;
        V want;
        int ctrl, shift;   // the flags afterwards, from ctrl and shift both set before (-1: from none)
    } cases[] = {
        {virtualKey::cancel, true, V::stop, 0, 1},
        {virtualKey::cancel, false, V::translate, 1, 1},
        {virtualKey::up, true, V::resend, 1, 1},      {virtualKey::down, true, V::resend, 1, 1},
        {virtualKey::left, true, V::resend, 1, 1},    {virtualKey::right, true, V::resend, 1, 1},
        {virtualKey::del, true, V::resend, 1, 1},     {virtualKey::insert, true, V::resend, 1, 1},
        {virtualKey::home, true, V::resend, 1, 1},    {virtualKey::end, true, V::resend, 1, 1},
        {virtualKey::home, false, V::translate, 1, 1},   // the keypad's Home with Num Lock off
        {'A', false, V::translate, 1, 1},
        {13, true, V::translate, 1, 1},
    };
    for (const Case& c : cases) {
        w->ctrlDown = w->shiftDown = 1;
        EXPECT_EQ(keyDownRule(w, c.code, c.extended), c.want) << c.code;
        EXPECT_EQ(w->ctrlDown, c.ctrl) << c.code;
        EXPECT_EQ(w->shiftDown, c.shift) << c.code;
    }
    w->ctrlDown = w->shiftDown = 0;
    EXPECT_EQ(keyDownRule(w, virtualKey::control, true), V::modifier);
    EXPECT_EQ(w->ctrlDown, 1);
    EXPECT_EQ(w->shiftDown, 0);
    EXPECT_EQ(keyDownRule(w, virtualKey::shift, false), V::modifier);
    EXPECT_EQ(w->shiftDown, 1);
}

TEST_F(TextWindowRules, CharacterMessages) {
    using C = CharAction;
    struct Case {
        int c;
        bool extended;
        int ctrl, shift;
        C want;
    } cases[] = {
        {45, true, 1, 0, C::copy},    {45, true, 0, 1, C::paste},   {45, true, 1, 1, C::copy},
        {46, true, 1, 0, C::clear},   {46, true, 0, 1, C::cut},     {46, true, 1, 1, C::clear},
        {45, true, 0, 0, C::queue},   {46, true, 0, 0, C::queue},   // Insert, Delete reach the editor
        // A typed "-" or "." is queued whatever the flags say (stale, or Shift where "." needs it).
        {'-', false, 1, 0, C::queue}, {'-', false, 0, 1, C::queue},
        {'.', false, 1, 0, C::queue}, {'.', false, 0, 1, C::queue},
        {'a', false, 1, 1, C::queue},
    };
    for (const Case& c : cases) {
        w->ctrlDown = c.ctrl;
        w->shiftDown = c.shift;
        EXPECT_EQ(charRule(w, c.c, c.extended), c.want) << c.c << (c.extended ? " extended" : "");
    }
    EXPECT_EQ(charKeyCode('-', false), 45);
    EXPECT_EQ(charKeyCode(46, true), key::del);
    EXPECT_EQ(charKeyCode(0x1E9, false), 0xE9);   // the low byte only
}

// ------------------------------------------------ sizes and scrolling

TEST_F(TextWindowRules, SizeKeepsTheRangesAtOrAboveZero) {
    struct Case {
        int top, left;
        unsigned width, height;
        int visibleRows, visibleColumns, vMax, hMax, wantTop, wantLeft;
        bool caret;
    } cases[] = {
        {0, 0, 80 * 7 + 3, 25 * 15 + 3, 25, 80, 0, 0, 0, 0, true},   // the fitted size
        {0, 0, 300, 200, 13, 42, 12, 38, 0, 0, false},
        {20, 50, 300, 200, 13, 42, 12, 38, 12, 38, true},            // offsets brought inside
        {5, 0, 300, 2000, 133, 42, 0, 38, 0, 0, true},               // taller than the buffer
        {5, 0, 0, 0, 0, 0, 25, 80, 5, 0, false},                    // minimised: no whole cell
        {5, 0, 1, 1, 0, 0, 25, 80, 5, 0, false},                    // within the margin
    };
    for (const Case& c : cases) {
        w->topRow = c.top;
        w->leftColumn = c.left;
        ScrollLayout l = sizeRule(w, c.width, c.height);
        EXPECT_EQ(w->visibleRows, c.visibleRows) << c.width << "x" << c.height;
        EXPECT_EQ(w->visibleColumns, c.visibleColumns) << c.width << "x" << c.height;
        EXPECT_EQ(l.verticalMax, c.vMax) << c.width << "x" << c.height;
        EXPECT_EQ(l.horizontalMax, c.hMax) << c.width << "x" << c.height;
        EXPECT_EQ(w->topRow, c.wantTop) << c.width << "x" << c.height;
        EXPECT_EQ(w->leftColumn, c.wantLeft) << c.width << "x" << c.height;
        EXPECT_EQ(l.caretMoved, c.caret) << c.width << "x" << c.height;
        EXPECT_GE(verticalMaximum(w), 0);
    }
    // A font not measured yet leaves the visible counts as they were.
    w->charWidth = w->lineHeight = 0;
    w->visibleRows = 7;
    w->visibleColumns = 9;
    sizeRule(w, 300, 200);
    EXPECT_EQ(w->visibleRows, 7);
    EXPECT_EQ(w->visibleColumns, 9);
}

TEST_F(TextWindowRules, ScrollCodes) {
    using S = ScrollCode;
    struct Case {
        S code;
        int offset, thumb, want;
    } cases[] = {
        {S::lineUp, 3, 0, 2},   {S::lineUp, 0, 0, -1},   {S::pageUp, 3, 0, 2},
        {S::lineDown, 3, 0, 4}, {S::lineDown, 10, 0, -1}, {S::pageDown, 3, 0, 4},   // a page is a line
        {S::thumbPosition, 3, 7, 7}, {S::thumbPosition, 3, 12, 10}, {S::thumbPosition, 3, -2, 0},
        {S::other, 3, 7, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollRule(c.code, c.offset, 10, c.thumb), c.want) << int(c.code) << " " << c.offset;
}

TEST_F(TextWindowRules, PopupItemsInOrder) {
    std::vector<int> commands;
    for (int i = 0; i < textPopupItemCount; ++i) commands.push_back(textPopupItems[i].command);
    EXPECT_EQ(commands, (std::vector<int>{701, 702, 703, 704, 0, 204, 201, 202, 205, 0, 705, 706}));
    EXPECT_STREQ(textPopupItems[0].text, "&Evaluate");
    EXPECT_STREQ(textPopupItems[8].text, "C&lear");
    EXPECT_STREQ(textPopupItems[11].text, "E&dit file");
}

}  // namespace
