// The key queue, the line editor, the history and the reading of standard input.

#include "tests/unit/consoleTestSupport.h"

#include <cstring>
#include <vector>

namespace {

// A type of its own, so that EXPECT_THROW can tell the jump made by the stop command from any
// other exception.
struct StopJump {};

class Keyboard : public ConsoleTest {
protected:
    // One character more than the longest line, for the closing NUL.
    char line[consoleSize::lineLength + 1] = {};

    // Edits a line from the keys (Return added) and returns it.
    std::string edit(std::initializer_list<int> codes) {
        // The codes go behind whatever is already in the queue, so a test can type a long text
        // first and pass just the last keys here.
        keys(codes);
        keys({key::enter});
        // Cleared first, so that text from an earlier line cannot pass for the result.
        line[0] = '\0';
        char* result = WinGets(w, line);
        EXPECT_EQ(result, line);
        EXPECT_EQ(w->editing, 0);
        return line;
    }

    // Reads one line of standard input through WinGetc, newline excluded.
    std::string readLine() {
        std::string s;
        // The first WinGetc runs the line editor, and later calls hand out what it collected. The
        // Return must therefore be in the queue beforehand, or the empty queue reads as the end of
        // the input. c is an int to keep EOF apart from the characters.
        for (int c; (c = WinGetc(w, stdin)) != '\n';) {
            if (c == EOF) return s + "<EOF>";
            s += char(c);
        }
        return s;
    }

    // Each line is read before the next is typed. The last one is not yet in the history on
    // return; it gets there when the next line begins.
    void enterLines(std::initializer_list<const char*> lines) {
        for (const char* l : lines) {
            typeText(l);
            keys({key::enter});
            EXPECT_EQ(readLine(), l);
        }
    }
};

int ch(char c) { return (unsigned char)c; }

// ------------------------------------------------ editing

struct EditCase {
    const char* name;
    int insertMode;
    // The closing Return is left out, as the loop adds it. Negative codes are extended keys, while
    // 128 to 255 are characters: 233 is typed, but -47 does nothing.
    std::vector<int> keys;
    const char* want;
};

TEST_F(Keyboard, EditingKeys) {
    using namespace key;
    const int a = 'a', b = 'b', c = 'c', x = 'x';
    // In the first row the two lefts move from behind c onto b, so x goes in before it: axbc. In
    // overwrite mode home and x replace the a instead, giving xbc.
    const EditCase cases[] = {
        {"insert in the middle", 1, {a, b, c, left, left, x}, "axbc"},
        {"overwrite from home", 0, {a, b, c, home, x}, "xbc"},
        {"overwrite at the end appends", 0, {a, b, x}, "abx"},
        {"end after home", 1, {a, b, home, end, c}, "abc"},
        {"left at the start stays", 1, {left, left, a}, "a"},
        {"right stops at the end", 1, {a, right, right, b}, "ab"},
        {"right moves over a character", 1, {a, b, home, right, x}, "axb"},
        {"delete under the cursor", 1, {a, b, c, home, del}, "bc"},
        {"delete at the end does nothing", 1, {a, b, del}, "ab"},
        {"backspace at the end", 1, {a, b, c, backspace}, "ab"},
        {"backspace in the middle", 1, {a, b, c, left, backspace}, "ac"},
        {"backspace at the start does nothing", 1, {a, b, home, backspace}, "ab"},
        {"escape empties the line", 1, {a, b, escape, c}, "c"},
        {"return in the middle hands out the whole line", 1, {a, b, c, home, right}, "abc"},
        {"keypad enter does not end the line", 1, {a, -13, b}, "ab"},
        {"other extended keys do nothing", 1, {a, -47, -112, b}, "ab"},
        {"a tab is one character", 1, {a, 9, b}, "a\tb"},
        {"NUL is ignored", 1, {a, 0, b}, "ab"},
        {"characters 128 to 255 are typed", 1, {a, 233, 210, 216, 221, 255}, "a\xe9\xd2\xd8\xdd\xff"},
    };
    for (const EditCase& e : cases) {
        // A new window for every row, so that neither keys nor text from the row before can affect
        // this one.
        open(25, 80);
        WinSetinsert(w, e.insertMode);
        for (int k : e.keys) queueKey(w, k);
        keys({enter});
        line[0] = '\0';
        ASSERT_EQ(WinGets(w, line), line) << e.name;
        EXPECT_STREQ(line, e.want) << e.name;
        // The length counts characters, not screen cells, so the line with the tab has length 3.
        EXPECT_EQ(w->editLength, int(std::strlen(e.want))) << e.name;
    }
}

// Insert is handled inside WinGetch, which goes on to the next key. The mode starts at 1, is 0
// when 'a' arrives and is 1 again with 'b'.
TEST_F(Keyboard, InsertTogglesTheModeAndNeverReachesTheCaller) {
    keys({key::insert, 'a', key::insert, 'b'});
    EXPECT_EQ(WinGetch(w), 'a');
    EXPECT_EQ(w->insertMode, 0);
    EXPECT_EQ(WinGetch(w), 'b');
    EXPECT_EQ(w->insertMode, 1);
    EXPECT_EQ(w->keyCount, 0);
    EXPECT_EQ(WinGetch(w), EOF);   // no view: an empty queue is the end of the input
}

TEST_F(Keyboard, TheLineHoldsAtMost160Characters) {
    std::string full(consoleSize::lineLength, 'f');
    typeText(full);
    // The 160 characters already queued fill the line, so the z has no room and is dropped, while
    // the Return after it still ends the line.
    EXPECT_EQ(edit({'z'}), full);   // insert mode refuses the 161st
    open(25, 80);
    WinSetinsert(w, 0);
    typeText(full);
    EXPECT_EQ(edit({'z'}), full);   // overwrite at index 160 is refused too
    open(25, 80);
    WinSetinsert(w, 0);
    typeText(full);
    // Left puts the cursor on index 159, the last character. Overwriting it needs no room, so the
    // z is accepted in a full line.
    EXPECT_EQ(edit({key::left, 'z'}), full.substr(0, 159) + "z");
    open(25, 80);
    typeText(full.substr(1));
    // The line starts with 159 characters. The a inserted at the front makes it 160, and the b is
    // refused although the cursor is not at the end.
    EXPECT_EQ(edit({key::home, 'a', 'b'}), "a" + full.substr(1));
}

TEST_F(Keyboard, TheEditedLineIsShownAndRubbedOutOnTheScreen) {
    WinPuts(w, "? ");
    // Two lefts put the cursor on c and backspace removes the b before it, leaving acd. Home and
    // delete then remove the a.
    keys({'a', 'b', 'c', 'd', key::left, key::left, key::backspace});
    keys({key::home, key::del});
    keys({key::enter});
    WinGets(w, line);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(rowText(1), "? cd");
    expectCursor(6, 1);   // one cell past the end of the line
    open(25, 80);
    WinPuts(w, "? ");
    keys({'x', 'y', 'z', key::escape, key::enter});
    WinGets(w, line);
    // rowText gives the row without its trailing blanks, so the prompt alone reads as "?" and the
    // rubbed out characters must have become blanks.
    EXPECT_EQ(rowText(1), "?");
    // The prompt fills columns 1 and 2 and the empty line starts at 3. Column 4 is again one cell
    // past its end.
    expectCursor(4, 1);
}

TEST_F(Keyboard, ATypedTabIsOneCharacterShownAsEightBlanks) {
    WinPuts(w, "? ");
    keys({'a', 9, 'b', key::enter});
    WinGets(w, line);
    EXPECT_STREQ(line, "a\tb");
    // The tab takes eight blanks wherever it stands. Filling up to the next multiple of 8 would
    // take five here, after the prompt and the a.
    EXPECT_EQ(rowText(1), "? a        b");
}

TEST_F(Keyboard, ALongLineWrapsAndHomeReturnsToItsStart) {
    WinPuts(w, "? ");
    typeText(std::string(100, 'w'));
    keys({key::home, 'S', key::end, 'E', key::enter});
    WinGets(w, line);
    EXPECT_EQ(std::string(line), "S" + std::string(100, 'w') + "E");
    // The row has 80 cells: 2 for the prompt, 1 for the S and 77 for the first w's. The other 23
    // and the E go on row 2, so home has to move up a row.
    EXPECT_EQ(rowText(1), "? S" + std::string(77, 'w'));
    EXPECT_EQ(rowText(2), std::string(23, 'w') + "E");
}

TEST_F(Keyboard, TheEditedLineMovesUpWhenTheBufferScrolls) {
    WinGotoxy(w, 1, 25);
    WinPuts(w, "? ");
    typeText(std::string(90, 'k'));
    keys({key::home, 'H', key::enter});
    WinGets(w, line);
    // Prompt and text need 92 cells, so the buffer scrolls once and the start of the line moves
    // from row 25 to 24. The editor must follow that move, or home would put the H on the wrong
    // row.
    EXPECT_EQ(w->editStartY, 24);
    EXPECT_EQ(rowText(24), "? H" + std::string(77, 'k'));
    EXPECT_EQ(rowText(25), std::string(13, 'k'));
}

TEST_F(Keyboard, DeletingNearTheBottomKeepsTheCursorOnTheLine) {
    WinGotoxy(w, 1, 25);
    WinPuts(w, "? ");
    typeText(std::string(78, 'd'));   // fills the row: the buffer scrolls once
    // The full row has sent the cursor on to row 25, so left has to bring it back up to the last d
    // on row 24. Delete removes that d and the X takes its place.
    keys({key::left, key::del, 'X', key::enter});
    WinGets(w, line);
    EXPECT_EQ(std::string(line), std::string(77, 'd') + "X");
    EXPECT_EQ(rowText(24), "? " + std::string(77, 'd') + "X");
}

// ------------------------------------------------ history

struct HistoryCase {
    std::vector<int> keys;
    const char* want;
};

TEST_F(Keyboard, HistoryRecallsInOrder) {
    using namespace key;
    // The history holds "two" as the most recent line and "one" behind it. Up goes to older lines
    // and stops at the oldest; down comes back and stops at the most recent.
    const HistoryCase cases[] = {
        {{up}, "two"},
        {{up, up}, "one"},
        {{up, up, up}, "one"},            // nothing older
        {{up, up, down}, "two"},
        {{up, up, down, down}, "two"},    // below the most recent nothing happens
        {{down}, ""},
        {{'x', up}, "two"},
        {{up, up, escape, down}, "two"},  // escape keeps the history position
        {{up, 'Z'}, "Ztwo"},              // a recalled line starts with the cursor on its start
    };
    for (const HistoryCase& h : cases) {
        open(25, 80);
        enterLines({"one", "two"});
        // The keys are queued first, but "two" enters the history as readLine begins, so the first
        // up already finds it.
        for (int k : h.keys) queueKey(w, k);
        keys({key::enter});
        EXPECT_EQ(readLine(), h.want);
    }
}

TEST_F(Keyboard, EmptyLinesDoNotEnterTheHistoryButRepeatsDo) {
    enterLines({"one", "", "two", "two", ""});
    keys({key::up, key::up, key::up, key::enter});
    EXPECT_EQ(readLine(), "one");
    // The "one" just recalled is not at the front yet, since a line enters when the next one
    // begins. Both copies of "two" are kept, and the empty lines have left no entry.
    EXPECT_STREQ(w->history[0], "two");
    EXPECT_STREQ(w->history[1], "two");
    EXPECT_STREQ(w->history[2], "one");
    EXPECT_STREQ(w->history[3], "");
}

TEST_F(Keyboard, TheHistoryKeepsFifteenLines) {
    for (int i = 0; i < 20; ++i) {
        typeText("line" + std::to_string(i));
        keys({key::enter});
        readLine();
    }
    // Without this empty line, line19 would still be waiting to enter the history.
    keys({key::enter});
    readLine();   // the last line enters when this one begins
    EXPECT_STREQ(w->history[0], "line19");
    // Twenty lines were typed, 0 to 19. The fifteen most recent run from line19 back to line5, and
    // the older ones have dropped out.
    EXPECT_STREQ(w->history[consoleSize::historyLines - 1], "line5");
}

// ------------------------------------------------ standard input

TEST_F(Keyboard, WinGetcHandsOutTheLineAndThenANewline) {
    keys({'a', 'b', key::enter});
    EXPECT_EQ(WinGetc(w, stdin), 'a');
    EXPECT_EQ(WinGetc(w, stdin), 'b');
    EXPECT_EQ(WinGetc(w, stdin), '\n');
    // The value -1 means that no line is being handed out, so the next WinGetc starts the editor
    // again.
    EXPECT_EQ(w->readIndex, -1);
    EXPECT_EQ(rowText(1), "ab");
    expectCursor(1, 2);   // the newline printed after the line
    keys({233, key::enter});
    EXPECT_EQ(WinGetc(w, stdin), 233);   // 0 to 255, never negative
    EXPECT_EQ(WinGetc(w, stdin), '\n');
}

TEST_F(Keyboard, AnEmptyLineIsASingleNewline) {
    keys({key::enter});
    EXPECT_EQ(WinGetc(w, stdin), '\n');
    EXPECT_EQ(WinGetc(w, stdin), EOF);   // no view and no keys: the end
}

// Ctrl+D ends the input only on an empty line, and only once: the terminal is still there.
TEST_F(Keyboard, CtrlDOnAnEmptyLineEndsTheInput) {
    struct Case {
        const char* name;
        std::vector<int> typed;
        std::string lines;   // what standard input hands out, line by line
    };
    // Within a line the key is kept as the character 4. What counts is whether the line is empty
    // at that moment, not whether something was typed: a rubbed out line ends the input, a
    // recalled one does not.
    const Case cases[] = {
        {"empty line", {key::endOfInput}, "<EOF>"},
        {"then a new line", {key::endOfInput, 'x', key::enter}, "<EOF>|x"},
        {"within a line", {'a', key::endOfInput, key::enter}, "a\x04"},
        {"after rubbing out", {'a', key::backspace, key::endOfInput}, "<EOF>"},
        {"a recalled line is not empty", {'h', key::enter, key::up, key::endOfInput, key::enter},
         "h|\x04h"},   // the cursor stands on its first character
    };
    for (const Case& c : cases) {
        open(25, 80);
        for (int k : c.typed) keys({k});
        std::string got;
        // The loop stops with the queue, because one more read without keys would add an <EOF>
        // that no Ctrl+D caused.
        while (w->keyCount > 0) {
            if (!got.empty()) got += "|";
            got += readLine();
        }
        EXPECT_EQ(got, c.lines) << c.name;
        EXPECT_EQ(w->editing, 0) << c.name;
    }
}

// ------------------------------------------------ queue, pump and stop

TEST_F(Keyboard, TheQueueTakes1023KeysAndRefusesMore) {
    for (int i = 0; i < consoleSize::keyQueueLimit; ++i) ASSERT_TRUE(queueKey(w, 'q'));
    EXPECT_EQ(w->lastMessage, "");
    EXPECT_FALSE(queueKey(w, 'r'));
    EXPECT_EQ(w->lastMessage, "Keyboard buffer full");
    // The refused key leaves the queue as it was, so exactly the accepted keys come out below.
    EXPECT_EQ(w->keyCount, consoleSize::keyQueueLimit);
    EXPECT_EQ(WinKbhit(w), 1);
    for (int i = 0; i < consoleSize::keyQueueLimit; ++i) ASSERT_EQ(WinGetch(w), 'q');
    EXPECT_EQ(WinKbhit(w), 0);
}

TEST_F(Keyboard, KeysComeOutInTheOrderTheyWereQueued) {
    // An extended key and the highest character code stand among plain ones, to show that codes
    // come out unchanged as well as in order.
    keys({'1', key::up, '2', 255});
    EXPECT_EQ(WinGetch(w), '1');
    EXPECT_EQ(WinGetch(w), key::up);
    EXPECT_EQ(WinGetch(w), '2');
    EXPECT_EQ(WinGetch(w), 255);
}

// Outside the test, so that a plain function without captures can count the calls.
int stops = 0;
void countStop() { ++stops; }
void throwStop() { throw StopJump{}; }

TEST_F(Keyboard, AStopRequestRunsTheStopCommandAtTheNextKbhit) {
    stops = 0;
    consoleStopCommand = countStop;
    EXPECT_EQ(WinKbhit(w), 0);
    EXPECT_EQ(stops, 0);
    // The request itself runs nothing; it stays pending until the console is polled.
    consoleRequestStop();
    WinKbhit(w);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(consoleStopPending());
    // One request is served once, however often the console is polled afterwards.
    for (int i = 0; i < 10000; ++i) WinKbhit(w);
    EXPECT_EQ(stops, 1);
    // WinAllowBreak need not look for a stop at every call. After 600 calls without a request, a
    // new request has to be served within 501 calls.
    for (int i = 0; i < 600; ++i) WinAllowBreak(w);
    consoleRequestStop();
    for (int i = 0; i < 501; ++i) WinAllowBreak(w);
    EXPECT_EQ(stops, 2);
}

TEST_F(Keyboard, AJumpOutOfTheEditorCancelsTheLine) {
    consoleStopCommand = throwStop;
    // The caret is switched off first, so that the check below can tell a restored state from the
    // usual one, which is on.
    WinSetcursor(w, 0);
    WinPuts(w, "? ");
    keys({'a', 'b'});
    consoleRequestStop();   // seen when the editor waits for the next key
    EXPECT_THROW(WinGetc(w, stdin), StopJump);
    EXPECT_EQ(w->editing, 0);
    // The editor must let go of its line when the exception passes through, since the buffer it
    // points to belongs to the caller.
    EXPECT_EQ(w->editLine, nullptr);
    EXPECT_EQ(w->caretOn, 0);           // the caret state from before the line
    EXPECT_EQ(w->readIndex, -1);
    EXPECT_STREQ(w->lineBuffer, "ab");  // the abandoned line enters the history with the next
    EXPECT_EQ(rowText(1), "? ab");
    // Without this a later stop would throw again; the next line is to be read normally.
    consoleStopCommand = nullptr;
    WinPuts(w, "\n? ");
    keys({key::up, key::enter});
    // Up finds the abandoned line because it moved from lineBuffer into the history when this read
    // began.
    EXPECT_EQ(readLine(), "ab");
}

TEST_F(Keyboard, CancelLineOutsideTheEditorDoesNothing) {
    WinCancelLine(w);
    EXPECT_EQ(w->editing, 0);
    // With no line being edited there is no saved caret state to put back, so the caret stays on.
    EXPECT_EQ(w->caretOn, 1);
}

}  // namespace
