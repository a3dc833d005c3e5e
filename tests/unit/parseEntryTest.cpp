// Tests of the reader's entry points: command words, file names, lines and the input control.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "frontend/parseEntry.h"
#include "frontend/source.h"
#include "runtime/printer.h"
#include "tests/unit/inputSupport.h"
#include "toplevel/options.h"

namespace {

// The typed-line fixture of the reader tests, counting every character the reader asks for.
class ParseEntry : public InputTest {
protected:
    // Lets a test prove that an operation read nothing from the keyboard; type sets it back to 0.
    static inline int charsFetched = 0;

    static int countedChar() {
        charsFetched++;
        return typedChar();
    }

    void SetUp() override {
        InputTest::SetUp();
        // Set after the base class's set-up, so that nothing done there can replace the counting
        // reader.
        keyboardChar = countedChar;
    }
    void TearDown() override {
        // Drops whatever a test left unread or half parsed before the base class takes its set-up
        // down.
        input(CTRL_RESET);
        InputTest::TearDown();
    }

    // Makes text the keyboard's input and opens the first line of it, as the prompt does.
    void type(const std::string& text) {
        // Cleared before the line is opened, so that characters fetched by the opening would be
        // counted as well.
        charsFetched = 0;
        typeLine(text);
    }

    // Collects the names up to the null that ends them, copying each into a string before the next
    // is read.
    static std::vector<std::string> fileNames() {
        std::vector<std::string> names;
        for (char* s = readFilename(); s != nullptr; s = readFilename()) names.push_back(s);
        return names;
    }
};

// ---------------------------------------------------------------- readCommand

TEST_F(ParseEntry, CommandWordsAreMatchedAgainstTheCommandTable) {
    // A command matches by its full word or by its one-letter form, with case counting: ":lo" and
    // ":loader" are unknown. A blank line is CMD_EMPTY, but the end of input is CMD_QUIT. A line
    // that does not begin with one of the two special characters is an expression, even when it
    // contains a colon, as "x:y" does.
    struct {
        const char* line;
        int code;
    } cases[] = {
        {"\n", CMD_EMPTY},        {" \t \n", CMD_EMPTY},    {"", CMD_QUIT},
        {":load\n", CMD_LOAD},    {":l\n", CMD_LOAD},       {":lo\n", CMD_UNKNOWN},
        {":\n", CMD_UNKNOWN},     {":z\n", CMD_UNKNOWN},    {":LOAD\n", CMD_UNKNOWN},
        {":loader\n", CMD_UNKNOWN}, {":?\n", CMD_HELP},     {":c\n", CMD_CD},
        {":cd\n", CMD_CD},        {":a x\n", CMD_ALSO},     {":t x\n", CMD_TYPE},
        {":r\n", CMD_RELOAD},     {":g\n", CMD_GC},         {":e\n", CMD_EDIT},
        {":q\n", CMD_QUIT},       {":quit", CMD_QUIT},      {":s +t\n", CMD_SET},
        {":f x\n", CMD_FIND},     {":n\n", CMD_NAMES},      {":i\n", CMD_INFO},
        {":p\n", CMD_PROJECT},    {"  :reload  \n", CMD_RELOAD},
        {"1 + 2\n", CMD_EVAL},    {"x:y\n", CMD_EVAL},      {"(+ f x)\n", CMD_EVAL},
        {"!ls\n", CMD_SHELL},     {":!ls\n", CMD_SHELL},    {"  ! ls\n", CMD_SHELL},
    };
    for (const auto& c : cases) {
        type(c.line);
        EXPECT_EQ(readCommand(commandTable, ':', '!'), c.code) << "line \"" << c.line << "\"";
        // Discards the unread rest, such as the x of ":a x", before the next row is typed.
        input(CTRL_RESET);
    }
}

TEST_F(ParseEntry, AnExpressionLineIsLeftWholeForTheParser) {
    // Deciding that the line is an expression skips the blanks but must not consume its first
    // character. Columns count from 1, so after two blanks the m stands in column 3, and readLine
    // still returns it.
    type("  map f xs\n");
    EXPECT_EQ(readCommand(commandTable, ':', '!'), CMD_EVAL);
    EXPECT_EQ(currentChar, 'm');
    EXPECT_EQ(currentColumn, 3);
    EXPECT_STREQ(readLine(), "map f xs");
}

TEST_F(ParseEntry, TheShellEscapeLeavesTheRestOfTheLineWithoutLeadingBlanks) {
    // The escape may be written with or without the colon, and blanks may come before it or after
    // the '!'. The third line also ends without a newline.
    for (const char* line : {"!  ls -l\n", ":!ls -l\n", "  :!  ls -l"}) {
        type(line);
        EXPECT_EQ(readCommand(commandTable, ':', '!'), CMD_SHELL) << line;
        EXPECT_STREQ(readLine(), "ls -l") << line;
        input(CTRL_RESET);
    }
    type(": ! ls\n");   // the start character alone is no command, even before a '!'
    EXPECT_EQ(readCommand(commandTable, ':', '!'), CMD_UNKNOWN);
}

TEST_F(ParseEntry, AbbreviationsStandOnlyForEntriesThatBeginWithTheStartCharacter) {
    // A table of its own, with an entry that lacks the colon, one that is just the colon and one
    // ordinary command. The empty entry's code, 6, is the answer for lines that are not commands.
    const CommandEntry table[] = {{"xy", 1}, {":", 2}, {":go", 3}, {"", 6}, {nullptr, 0}};
    struct {
        const char* line;
        int code;
    } cases[] = {
        {":y\n", CMD_UNKNOWN},   // not "xy": that entry does not begin with ':'
        {":\n", 2},              // the one-character entry matches only itself
        {":g\n", 3},
        {"xy\n", 6},             // not a command line at all
        {":x\n", CMD_UNKNOWN},
    };
    for (const auto& c : cases) {
        type(c.line);
        EXPECT_EQ(readCommand(table, ':', '!'), c.code) << "line \"" << c.line << "\"";
        input(CTRL_RESET);
    }
}

TEST_F(ParseEntry, AnOverlongCommandWordIsAnError) {
    // The colon counts as part of the word: with 250 letters it makes 251 characters, one over the
    // limit.
    type(":" + std::string(250, 'x') + "\n");
    std::string shown = errorFrom([] { readCommand(commandTable, ':', '!'); });
    EXPECT_TRUE(contains(shown, "Maximum token length (250) exceeded")) << shown;
}

// ---------------------------------------------------------------- readFilename and readLine

TEST_F(ParseEntry, FileNamesOfALine) {
    // Quotes may open and close inside a name, and the parts join: a"b c"d is "ab cd". Escapes are
    // decoded within quotes alone, so the backslashes of C:\dir\f.hs stay. \65, \x42 and \o103 are
    // decimal, hexadecimal and octal for A, B and C; \& and a gap of blanks between backslashes
    // add nothing. Decimal 200 is the character written \310 in C++.
    struct {
        const char* line;
        std::vector<std::string> names;
    } cases[] = {
        {"a b\t c\n", {"a", "b", "c"}},
        {"\n", {}},
        {"", {}},
        {"\"my file.hs\" x\n", {"my file.hs", "x"}},
        {"a\"b c\"d\n", {"ab cd"}},
        {"\"a\\&b\" \"a\\\\b\"\n", {"ab", "a\\b"}},
        {"\"\\65\\x42\\o103\"\n", {"ABC"}},
        {"\"a\\   \\b\"\n", {"ab"}},
        {"\"\\200\"\n", {"\310"}},
        {"C:\\dir\\f.hs\n", {"C:\\dir\\f.hs"}},
    };
    for (const auto& c : cases) {
        type(c.line);
        EXPECT_EQ(fileNames(), c.names) << "line \"" << c.line << "\"";
        EXPECT_EQ(readFilename(), nullptr);   // past the last name it stays null
        input(CTRL_RESET);
    }
}

TEST_F(ParseEntry, BadFileNamesAreErrors) {
    // Control characters are refused whether typed directly or written as escapes, and the message
    // gives the code in decimal: \NUL is 0, \t is 9 and \DEL is 127.
    struct {
        const char* line;
        const char* message;
    } cases[] = {
        // The newline that ends the typed line is a character of the quoted part.
        {"\"abc\n", "Non printable character `\\10' in constant"},
        {"\"abc", "a closing quote, '\"', was expected"},
        {"\"a\\NULb\"\n", "Illegal character `\\0' in file name"},
        {"\"a\\tb\"\n", "Illegal character `\\9' in file name"},
        {"\"\\DEL\"\n", "Illegal character `\\127' in file name"},
        {"a\001b\n", "Illegal character `\\1' in file name"},
    };
    for (const auto& c : cases) {
        type(c.line);
        std::string shown = errorFrom([] { readFilename(); });
        EXPECT_TRUE(contains(shown, c.message)) << c.line << " gave " << shown;
        input(CTRL_RESET);
    }
    // The limit of 250 holds for an unquoted name as well; this one is a single character longer.
    type(std::string(251, 'f') + "\n");
    std::string shown = errorFrom([] { readFilename(); });
    EXPECT_TRUE(contains(shown, "Maximum token length (250) exceeded")) << shown;
}

TEST_F(ParseEntry, ReadLineTakesTheRestOfTheLine) {
    // Leading blanks are dropped, but inner and trailing ones belong to the text. The newline is
    // not part of it, and once the line is used up a further call gives an empty string, not null.
    type("   rest of  it \n");
    EXPECT_STREQ(readLine(), "rest of  it ");
    EXPECT_STREQ(readLine(), "");
    type(std::string(251, 'r') + "\n");
    std::string shown = errorFrom([] { readLine(); });
    EXPECT_TRUE(contains(shown, "Maximum token length (250) exceeded")) << shown;
}

TEST_F(ParseEntry, ProjectFileNamesMaySpanLinesAndComments) {
    // Reads a project file to its end. The further calls check that null is repeated after the
    // last name, so a caller may ask again.
    auto namesIn = [&](const char* contents) {
        projInput(writeFile("test.prj", contents).c_str());
        std::vector<std::string> names = fileNames();
        EXPECT_EQ(readFilename(), nullptr);
        EXPECT_EQ(readFilename(), nullptr);
        return names;
    };
    std::vector<std::string> expected = {"a.hs", "b.hs", "c d.hs"};
    EXPECT_EQ(namesIn("a.hs b.hs \"c d.hs\"\n"), expected);
    // Newlines and comments count as blanks between names here, and comments nest: the first -}
    // closes just the inner one. The last name is ended by its quote at the end of the file, with
    // no newline after it.
    EXPECT_EQ(namesIn("a.hs\n-- a comment\n{- nested {- inner -}\n -} b.hs\n\n  \"c d.hs\""), expected);
    EXPECT_EQ(namesIn(""), std::vector<std::string>{});
}

// ---------------------------------------------------------------- module names as file names

TEST_F(ParseEntry, AModuleNamedByAStringIsDecodedFromItsStoredForm) {
    // A module given by name is used as it stands; one given as a string has its escapes decoded
    // first. In the third call the stored text holds the escape \0, which decodes to a zero
    // character and is refused. In the fourth the newline is already in the text, so unescaped
    // characters are checked too.
    EXPECT_STREQ(moduleFileName(pair(TAG_CONID, findText("Data")), 1), "Data");
    // The stored form of a\b doubles the backslash; the file name has one.
    EXPECT_STREQ(moduleFileName(pair(TAG_STRING, findText("dir\\\\a.hs")), 1), "dir\\a.hs");
    std::string shown = errorFrom([] { moduleFileName(pair(TAG_STRING, findText("a\\0b")), 3); });
    EXPECT_TRUE(contains(shown, "Illegal character `\\0' in file name")) << shown;
    shown = errorFrom([] { moduleFileName(pair(TAG_STRING, findText("a\nb")), 3); });
    EXPECT_TRUE(contains(shown, "Illegal character `\\10' in file name")) << shown;
}

// ---------------------------------------------------------------- parsing

std::string printed(Cell e) { return printedWith(printExp, e); }

TEST_F(ParseEntry, AnExpressionLineIsParsedIntoInputExpr) {
    // The shown text is printed from the parsed expression, so spacing is normalized: "a <- xs"
    // comes back as "a<-xs". A where clause on the line becomes a let around the expression. The
    // \& must survive, because \SO followed directly by H would read as the escape \SOH.
    struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"f x + 1\n", "f x + 1"},
        {"  (\\x -> x) y\n", "(\\x -> x) y"},
        {"[ (a,b) | a <- xs ]\n", "[ (a,b) | a<-xs ]"},
        {"g \"a\\SO\\&H\"\n", "g \"a\\SO\\&H\""},
        {"x where x = 1\n", "let {...} in x"},
    };
    for (const auto& c : cases) {
        type(c.line);
        // readCommand has to run first, as at the prompt: it passes the leading blanks and leaves
        // the expression for parseExp.
        ASSERT_EQ(readCommand(commandTable, ':', '!'), CMD_EVAL) << c.line;
        parseExp();
        EXPECT_EQ(printed(inputExpr), c.shown) << c.line;
        EXPECT_EQ(sp, -1) << c.line;   // the result is off the cell stack, in inputExpr
        input(CTRL_RESET);
    }
}

TEST_F(ParseEntry, SyntaxErrorsOfThePromptLine) {
    // Each of these lines passes readCommand as an expression, and the error comes from parseExp.
    // An unfinished expression gives the same message with or without a newline. The 150 nested
    // parentheses are more than the parser's stack can hold.
    struct {
        std::string line;
        const char* message;
    } cases[] = {
        {"(+ f x)\n", "ERROR: Syntax error in expression (unexpected symbol \"x\")"},
        {"}\n", "ERROR: Misplaced `}'"},
        {"1 +\n", "ERROR: Syntax error in expression (unexpected end of input)"},
        {"1 +", "ERROR: Syntax error in expression (unexpected end of input)"},
        {std::string(150, '(') + "x" + std::string(150, ')') + "\n", "ERROR: Parser overflow"},
    };
    for (const auto& c : cases) {
        type(c.line);
        ASSERT_EQ(readCommand(commandTable, ':', '!'), CMD_EVAL);
        std::string shown = errorFrom([] { parseExp(); });
        EXPECT_TRUE(contains(shown, c.message)) << c.line << " gave " << shown;
        input(CTRL_RESET);
    }
}

// The console's pump runs at every character of a typed line: it sees what the parse sees.
int consGCSeen = -1;
// A 0 sticks once it has been recorded, so a final 1 means that consGC was never seen off.
void recordConsGC() {
    if (consGCSeen != 0) consGCSeen = consGC;
}

TEST_F(ParseEntry, ParsingScansTheNativeStackEvenWhenAnEvaluationHadTurnedItOff) {
    keyboardPump = recordConsGC;
    type("map f [1,2,3]\n");
    ASSERT_EQ(readCommand(commandTable, ':', '!'), CMD_EVAL);
    // Set after readCommand, to the value an evaluation leaves behind, so that parseExp itself has
    // to turn the scan on.
    consGC = 0;
    // Forgets what the pump recorded while the command was read. If the pump does not run during
    // the parse, this stays -1 and the test fails.
    consGCSeen = -1;
    parseExp();
    EXPECT_EQ(consGCSeen, 1);
    EXPECT_EQ(consGC, 0);   // and it is what it was afterwards
    consGC = 1;
}

TEST_F(ParseEntry, AScriptIsParsedIntoItsValueDeclarations) {
    parseScript(writeFile("test.hs", "f = 1\ng x = x\nh :: Int\n").c_str(), 20);
    // The type signature counts as a declaration beside the two definitions, which makes 3. The
    // checks after it require an empty cell stack and that no input is still being read.
    EXPECT_EQ(length(valDefns), 3);
    EXPECT_EQ(sp, -1);
    EXPECT_EQ(readingMode, READ_NONE);
}

// ---------------------------------------------------------------- input control

TEST_F(ParseEntry, ABreakEndsTheTypedLineAndTheNextPromptReadsTheNextLine) {
    type("abc def ghi\nnext\n");
    EXPECT_STREQ(readFilename(), "abc");
    // After a break the line behaves as if the input had ended: no more names, an empty rest, and
    // CMD_QUIT from readCommand. That lasts until the reset; consoleInput then opens the line
    // "next", and "def ghi" is gone.
    input(CTRL_BREAK);
    EXPECT_EQ(readFilename(), nullptr);
    EXPECT_STREQ(readLine(), "");
    EXPECT_EQ(readCommand(commandTable, ':', '!'), CMD_QUIT);
    input(CTRL_RESET);
    consoleInput(nullptr);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"next"});
}

TEST_F(ParseEntry, AResetDiscardsTheRestOfTheLineButNeverStartsANewOne) {
    type("first line\nsecond\n");
    EXPECT_STREQ(readFilename(), "first");
    input(CTRL_RESET);   // an error in the middle of the line
    consoleInput(nullptr);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"second"});

    type("untouched\n");
    // Skipping to the end of a line that has not been started would swallow the user's next input.
    // The count of 0 shows that the reset asks for no character, and the line is then read in
    // full.
    input(CTRL_RESET);   // nothing of this line was read yet
    EXPECT_EQ(charsFetched, 0);
    consoleInput(nullptr);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"untouched"});
}

TEST_F(ParseEntry, InstallMakesTheKeywordCells) {
    struct {
        Cell cell;
        const char* text;
    } cases[] = {{minusVarCell, "-"},   {bangVarCell, "!"},          {dotVarCell, "."},
                 {hidingVarCell, "hiding"}, {qualifiedVarCell, "qualified"}, {asVarCell, "as"}};
    for (const auto& c : cases) {
        // Fatal on a mismatch, because snd is a text just when the cell is a tagged identifier.
        ASSERT_TRUE(isTagged(c.cell, TAG_VARID)) << c.text;
        EXPECT_STREQ(textToStr(snd(c.cell)), c.text);
    }
}

TEST_F(ParseEntry, ResetEmptiesTheParseResultsButKeepsTheEvaluationDefaults) {
    // Held in a variable so that the check after the reset can compare the very same cell, not
    // merely an equal list.
    Cell kept = cons(mkInt(1), NIL);
    evalDefaults = kept;
    // Every value set from here on differs from its empty state, so the reset has something to
    // clear in each.
    valDefns = cons(mkInt(2), NIL);
    inputExpr = mkInt(3);
    scriptImports = cons(mkInt(4), NIL);
    defaultLine = 7;
    input(CTRL_RESET);
    EXPECT_EQ(valDefns, NIL);
    EXPECT_EQ(inputExpr, NIL);
    EXPECT_EQ(scriptImports, NIL);
    EXPECT_EQ(defaultLine, 0);
    EXPECT_EQ(evalDefaults, kept);
    // The reset leaves this list in place, so the test has to clear it for those that follow.
    evalDefaults = NIL;
}

}  // namespace
