// Tests of the input sources: the typed line, script and project files, columns, literate scripts.
#include <algorithm>
#include <string>

#include "frontend/layout.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "tests/unit/inputSupport.h"

namespace {

using Source = InputTest;

// The characters of the open source from here to its end, with the row and column of each.
std::string walk() {
    std::string out;
    while (currentChar != -1) {
        out += currentChar == '\n' ? std::string("\\n") : std::string(1, static_cast<char>(currentChar));
        out += "@" + std::to_string(currentRow) + ":" + std::to_string(currentColumn) + " ";
        advanceChar();
    }
    return out;
}

// ---------------------------------------------------------------- the typed line

TEST_F(Source, TheTypedLineStartsInColumnOneOfRowZero) {
    typeLine("ab\ncd\n");
    EXPECT_EQ(readingMode, READ_KEYBOARD);
    EXPECT_EQ(typedPos, 0u) << "nothing is read when the source opens";
    advanceChar();
    advanceChar();
    EXPECT_EQ(walk(), "a@0:1 b@0:2 \\n@0:3 ");
    EXPECT_EQ(typedPos, 3u) << "nothing after the newline is read";
    EXPECT_EQ(readingMode, READ_NONE);
    EXPECT_EQ(currentColumn, 0);
    advanceChar();
    EXPECT_EQ(currentChar, -1);
    EXPECT_EQ(currentColumn, 0);
    EXPECT_EQ(typedPos, 3u);
}

TEST_F(Source, EveryStepOfTheTypedLinePumpsTheConsole) {
    typeLine("xyz\n");
    int before = pumps;
    advanceChar();
    advanceChar();
    EXPECT_EQ(pumps - before, 2);
}

TEST_F(Source, TheEndOfAPipedInputEndsTheLine) {
    typeLine("ab");
    advanceChar();
    advanceChar();
    EXPECT_EQ(walk(), "a@0:1 b@0:2 ");
    typeLine("");
    advanceChar();
    advanceChar();
    EXPECT_EQ(currentChar, -1);
}

TEST_F(Source, ThePromptIsPrintedUnlessItIsNull) {
    consoleText();
    typed.clear();
    consoleInput("Prompt> ");
    EXPECT_EQ(consoleText(), "Prompt> ");
    consoleInput(nullptr);
    EXPECT_EQ(consoleText(), "");
    closeInput();
}

// Closing a line that was never begun must not start reading one.
TEST_F(Source, ClosingAnUnreadLineReadsNothing) {
    typeLine("next line\n");
    closeInput();
    EXPECT_EQ(typedPos, 0u);
    EXPECT_EQ(readingMode, READ_NONE);
    advanceChar();
    EXPECT_EQ(typedPos, 0u);
}

// A command that stops half-way through its line leaves the rest to the reset, which
// consumes exactly that line and no more.
TEST_F(Source, ClosingAPartlyReadLineDiscardsItsRest) {
    typeLine("abc def\nnext\n");
    for (int i = 0; i < 4; i++) advanceChar();   // 'b' is current, 'c' fetched
    closeInput();
    EXPECT_EQ(typedPos, 8u);
    typeLine(typed.substr(typedPos));
    advanceChar();
    advanceChar();
    EXPECT_EQ(walk(), "n@0:1 e@0:2 x@0:3 t@0:4 \\n@0:5 ");
}

// After a break every reader sees the end of the input, and the rest of the typed line is
// gone at the reset, or at the next prompt at the latest.
TEST_F(Source, ABreakEndsTheLineAndItsRestIsDiscarded) {
    typeLine("1 + 2 + 3\n:next\n");
    advanceChar();
    advanceChar();
    breakInput();
    EXPECT_EQ(currentChar, -1);
    advanceChar();
    EXPECT_EQ(currentChar, -1);
    parseStarting = true;
    startToken = TK_EXPR;
    sp = -1;
    EXPECT_EQ(nextToken(), TK_EXPR);
    EXPECT_EQ(token(), 0);
    closeInput();   // the reset
    EXPECT_EQ(typed.substr(typedPos), ":next\n");

    // Without a reset in between, the next prompt drops the rest itself.
    typed = "1 + 2\n:next\n";
    typedPos = 0;
    consoleInput(nullptr);
    advanceChar();
    advanceChar();
    breakInput();
    consoleInput(nullptr);
    EXPECT_EQ(typed.substr(typedPos), ":next\n");
    advanceChar();
    advanceChar();
    EXPECT_EQ(currentChar, ':');
}

// A break that arrives while the console's pump runs ends the line at once.
TEST_F(Source, ABreakInsideThePumpStopsTheReading) {
    typeLine("abc\nmore\n");
    keyboardPump = [] { if (typedPos >= 2) breakInput(); };
    advanceChar();
    advanceChar();
    advanceChar();
    EXPECT_EQ(currentChar, -1);
    EXPECT_EQ(typedPos, 2u);
    closeInput();
    EXPECT_EQ(typed.substr(typedPos), "more\n");
}

// ---------------------------------------------------------------- files

TEST_F(Source, AScriptStartsOnItsFirstLineAfterThePrimingNewline) {
    openScript("rows.hs", "ab\n\ncd");
    EXPECT_EQ(readingMode, READ_SCRIPT);
    EXPECT_EQ(currentRow, 0);
    EXPECT_EQ(walk(), " @0:1 \\n@0:2 a@1:1 b@1:2 \\n@1:3 \\n@2:1 c@3:1 d@3:2 ");
    EXPECT_EQ(readingMode, READ_NONE);
    EXPECT_EQ(inputFile, nullptr);
    EXPECT_EQ(charsRead, 8);
}

// Passing a newline reports the steps taken before it: 1 for the priming newline, then 3 and
// 5 after "a" and "b". With a total of 9 the dots (after the goal's 7 characters) show it.
TEST_F(Source, PassingANewlineReportsTheStepsTakenBeforeIt) {
    int saved = progressDots;
    progressDots = 1;
    std::string path = writeFile("dots.hs", "a\nb\nc");
    consoleText();
    openScriptFile(path.c_str(), 9);
    auto dots = [] {
        std::string shown = consoleText();
        return static_cast<int>(std::count(shown.begin(), shown.end(), '.'));
    };
    std::vector<int> seen;
    for (int c : {'a', 'b', 'c'}) {
        while (currentChar != c) advanceChar();
        seen.push_back(dots());
    }
    // soFar(1): 1 * 79 / 9 = 8 columns; soFar(3): 26; soFar(5): 43 (each less the goal's 7).
    EXPECT_EQ(seen, (std::vector<int>{1, 26 - 8, 43 - 26}));
    progressDots = saved;
}

TEST_F(Source, TabsMoveToTheNextOfEveryEighthColumn) {
    struct Case {
        const char* line;
        int column;
    } cases[] = {
        {"\tx", 9}, {"    \tx", 9}, {"        \tx", 17}, {"       \tx", 9}, {"\t\tx", 17}, {"\t x", 10},
    };
    for (const Case& k : cases) {
        openScript("tabs.hs", k.line);
        startParse(TK_SCRIPT);
        EXPECT_EQ(describe(token()), "x");
        EXPECT_EQ(tokenColumn, k.column) << k.line;
        closeInput();
    }
}

TEST_F(Source, FilesThatCannotBeOpened) {
    std::string missing = (dir / "missing.hs").string();
    EXPECT_EQ(reported([&] { openScriptFile(missing.c_str(), 0); }),
              "ERROR: Unable to open file \"" + missing + "\"\n");
    EXPECT_EQ(reported([&] { projInput(missing.c_str()); }),
              "ERROR: Unable to open project file \"" + missing + "\"\n");
    EXPECT_EQ(readingMode, READ_NONE);
}

// A project file is read with the same skipping of white space and comments as a script,
// so its names may stand on separate lines with comments between them.
TEST_F(Source, AProjectFileIsReadLineByLine) {
    std::string path = writeFile("p.prj", "-- the project\nA.hs {- two\n lines -}\n  B.lhs\n");
    projInput(path.c_str());
    EXPECT_EQ(readingMode, READ_PROJECT);
    std::string names;
    for (;;) {
        skipSpaceAndComments();
        if (currentChar == -1) break;
        tokenLength = 0;
        while (currentChar != -1 && !isIn(currentChar, CC_SPACE)) {
            storeTokenChar(currentChar);
            advanceChar();
        }
        finishToken();
        names += std::string(tokenBuffer) + "@" + std::to_string(currentRow) + " ";
    }
    EXPECT_EQ(names, "A.hs@2 B.lhs@4 ");
    EXPECT_EQ(readingMode, READ_NONE);
}

// ---------------------------------------------------------------- literate scripts

TEST_F(Source, LiterateNamesByExtension) {
    struct Case {
        const char* name;
        bool withToggleOff, withToggleOn;
    } cases[] = {
        {"a.hs", false, false},    {"a.lhs", true, true},    {"a.verb", true, true},
        {"a", false, true},        {"a.txt", false, true},   {"a.b.hs", false, false},
        {"x.lhs/a", false, true},  {"a.HS", false, true},    {"a.hs.bak", false, true},
    };
    int saved = literateScripts;
    for (const Case& k : cases) {
        literateScripts = 0;
        EXPECT_EQ(isLiterateName(k.name), k.withToggleOff) << k.name;
        literateScripts = 1;
        EXPECT_EQ(isLiterateName(k.name), k.withToggleOn) << k.name;
    }
    literateScripts = saved;
}

TEST_F(Source, AProgramLineKeepsTheColumnsOfTheFile) {
    openScript("one.lhs", "> f = 1\n");
    startParse(TK_SCRIPT);
    EXPECT_EQ(describe(token()), "f");
    EXPECT_EQ(currentRow, 1);
    EXPECT_EQ(tokenColumn, 3);
}

class Literate : public InputTest {
protected:
    int saved = 1;
    void SetUp() override {
        InputTest::SetUp();
        saved = literateErrors;
    }
    void TearDown() override {
        literateErrors = saved;
        InputTest::TearDown();
    }
    // The tokens of a literate script, or the error that reading it ends in.
    std::string read(const std::string& text, int errorsToggle) {
        literateErrors = errorsToggle;
        openScript("lit.lhs", text);
        startParse(TK_SCRIPT);
        std::string result;
        std::string shown = consoleText();
        try {
            result = tokens(true);
        } catch (const RecoveryJump&) {
            sp = -1;
            shown = consoleText();
            shown = shown.substr(shown.find("ERROR"));
            return shown.substr(0, shown.size() - 1);
        }
        return result;
    }
};

TEST_F(Literate, LinesAndTheirNeighbours) {
    struct Case {
        const char* script;
        const char* withWarnings;
        const char* withoutWarnings;
    } cases[] = {
        {"> f = 1\n> g = 2\n", "f = 1 ; g = 2 } <end>", "f = 1 ; g = 2 } <end>"},
        {"Text\n\n> f = 1\n\nmore text\n", "f = 1 } <end>", "f = 1 } <end>"},
        {"Text\n \t \n> f = 1\n", "f = 1 } <end>", "f = 1 } <end>"},
        {"Text\n> f = 1\n", "ERROR \"lit.lhs\" (line 2): Program line next to comment",
         "f = 1 } <end>"},
        {"> f = 1\nText\n", "ERROR \"lit.lhs\" (line 2): Program line next to comment",
         "f = 1 } <end>"},
        {"> f = 1\n\n\n> g = 2\n>\n>  + 3\n", "f = 1 ; g = 2 + 3 } <end>", "f = 1 ; g = 2 + 3 } <end>"},
        {"Only text\nand more\n",
         "ERROR \"lit.lhs\" (line 3): Empty script - perhaps you forgot the `>'s?", "<end>"},
        {"", "ERROR \"lit.lhs\" (line 1): Empty script - perhaps you forgot the `>'s?", "<end>"},
        // A blank before the '>' makes a text line.
        {"Text\n > f = 1\n", "ERROR \"lit.lhs\" (line 3): Empty script - perhaps you forgot the `>'s?",
         "<end>"},
        // The layout of program lines counts the '>' as column 1.
        {"> f = x\n>   where x = 1\n>         y = 2\n", "f = x where { x = 1 ; y = 2 } } <end>",
         "f = x where { x = 1 ; y = 2 } } <end>"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(read(k.script, 1), k.withWarnings) << k.script;
        EXPECT_EQ(read(k.script, 0), k.withoutWarnings) << k.script;
    }
}

TEST_F(Literate, CommentsSpanOnlyProgramLines) {
    // The "-}" of the text line is never seen: the comment ends on the next program line.
    EXPECT_EQ(read("> f = 1 {- a\n\nText -} g\n\n> -} g = 2\n", 1), "f = 1 g = 2 } <end>");
    EXPECT_EQ(read("> f = 1 -- a\n> g = 2\n", 1), "f = 1 ; g = 2 } <end>");
}

TEST_F(Literate, AScriptNamedHsIsNeverLiterate) {
    int saved = literateScripts;
    literateScripts = 1;
    openScript("plain.hs", "f = 1\n");
    EXPECT_FALSE(literateMode);
    literateScripts = saved;
    closeInput();
    openScript("plain", "f = 1\n");
    EXPECT_EQ(literateMode, literateScripts != 0);
}

}  // namespace
