// Tests of the token reader: comments, the layout rule's virtual tokens, braces, nesting and the repeat string.
#include <cstdlib>
#include <string>

#include "frontend/layout.h"
#include "frontend/tokens.h"
#include "runtime/modules.h"
#include "tests/unit/inputSupport.h"

namespace {

using Layout = InputTest;

// Scripts without a module header; the first token opens the implicit top-level block.
TEST_F(Layout, VirtualBracesAndSemicolonsFollowTheColumns) {
    struct Case {
        const char* script;
        const char* tokens;
    } cases[] = {
        {"f = 1\ng = 2\n", "f = 1 ; g = 2 } <end>"},
        {"f = 1\n  + 2\ng = 3", "f = 1 + 2 ; g = 3 } <end>"},
        // A where block at column 5: continuation at 7, a semicolon at 5, closed by column 1.
        {"f = x\n  where\n    x = 1\n    y = 2\n      + 3\ng = 4\n",
         "f = x where { x = 1 ; y = 2 + 3 } ; g = 4 } <end>"},
        // Two blocks closed by one line.
        {"f = x where\n  x = y where\n   y = 1\ng = 2\n",
         "f = x where { x = y where { y = 1 } } ; g = 2 } <end>"},
        // Explicit braces: the columns inside do not matter.
        {"f = x where { x = 1;\ny = 2 }\n", "f = x where { x = 1 ; y = 2 } } <end>"},
        {"f = x where\n   {x = 1}\n", "f = x where { x = 1 } } <end>"},
        // A '}' closes the implicit block inside the explicit one first, then the explicit one.
        {"f = x where { g = do z }\n", "f = x where { g = do { z } } } <end>"},
        {"f = case x of\n  1 -> a\n  2 -> b\n", "f = case x of { 1 -> a ; 2 -> b } } <end>"},
        {"f = let\n      y = 1\n      z = 2\n    in y\n", "f = let { y = 1 ; z = 2 } in y } <end>"},
        // A layout keyword as the last token opens a block at column 0: no semicolon at the end.
        {"f = do", "f = do { <end>"},
        {"", "<end>"},
    };
    for (const Case& k : cases) EXPECT_EQ(scriptTokens(k.script), k.tokens) << k.script;
}

TEST_F(Layout, ALayoutKeywordAtTheEndLeavesTheEndOfInputRepeating) {
    openScript("end.hs", "f = do");
    startParse(TK_SCRIPT);
    tokens(true);   // ... do { <end>
    EXPECT_TRUE(inImplicitLayout());
    EXPECT_EQ(layoutStack[layoutTop], 0);
    EXPECT_EQ(token(), 0);
}

TEST_F(Layout, CommentsAreSkipped) {
    struct Case {
        const char* script;
        const char* tokens;
    } cases[] = {
        {"f = 1 -- a comment\ng = 2\n", "f = 1 ; g = 2 } <end>"},
        {"f = 1 -->x\ng = 2\n", "f = 1 ; g = 2 } <end>"},
        {"f = 1 ---\ng = 2 --", "f = 1 ; g = 2 } <end>"},
        {"f = 1 {- a {- nested\n -} still comment -}\ng = 2\n", "f = 1 ; g = 2 } <end>"},
        {"f = 1 {--}\ng = {-x-}2\n", "f = 1 ; g = 2 } <end>"},
        {"f = x |-- y\n", "f = x |-- y } <end>"},
        {"f = x {-\n-}  + y\n", "f = x + y } <end>"},
    };
    for (const Case& k : cases) EXPECT_EQ(scriptTokens(k.script), k.tokens) << k.script;
}

TEST_F(Layout, AnUnterminatedCommentIsReportedWhereItBegan) {
    openScript("open.hs", "f = 1\n  {- a\n {- b -}\n\n");
    startParse(TK_SCRIPT);
    EXPECT_EQ(reported([&] { tokens(true); }),
              "ERROR \"open.hs\" (line 2): Unterminated nested comment {- ...\n");
}

// On a typed line the "in" of a one-line let is what the grammar's implicit-close rule
// meets: the block is still open and implicit, and closing it leaves nothing pending.
TEST_F(Layout, InOnATypedLineMeetsAnOpenImplicitBlock) {
    typeLine("let x = 1 in x\n");
    startParse(TK_EXPR);
    EXPECT_EQ(describe(token()), "let");
    EXPECT_EQ(describe(token()), "{");
    EXPECT_EQ(layoutStack[layoutTop], 5);
    std::string seen;
    for (int t = token(); t != TK_IN; t = token()) seen += describe(t) + " ";
    EXPECT_EQ(seen, "x = 1 ");
    EXPECT_TRUE(inImplicitLayout());
    popLayout();   // the implicit-close rule
    EXPECT_EQ(layoutTop, -1);
    EXPECT_EQ(tokens(), "x <end>");
}

TEST_F(Layout, MisplacedClosingBrace) {
    EXPECT_EQ(lineError("}"), errorLine("Misplaced `}'"));
    EXPECT_EQ(lineError("{ x } }"), errorLine("Misplaced `}'"));
    // In a script the implicit block takes the first '}', the second has no block left.
    openScript("brace.hs", "f = 1\n }\n");
    startParse(TK_SCRIPT);
    EXPECT_EQ(reported([&] { tokens(true); }), "ERROR \"brace.hs\" (line 2): Misplaced `}'\n");
}

TEST_F(Layout, UnrecognisedCharacters) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"x \x01", "Unrecognised character `\\1' in column 3"},
        {"\x7F", "Unrecognised character `\\127' in column 1"},
        {"ab \x80", "Unrecognised character `\\128' in column 4"},
        {"\x9F", "Unrecognised character `\\159' in column 1"},
    };
    for (const Case& k : cases) EXPECT_EQ(lineError(k.line), errorLine(k.message)) << k.line;
}

TEST_F(Layout, NestingIsLimitedTo101Blocks) {
    std::string opened;
    for (int i = 0; i < 101; i++) opened += "{ ";
    EXPECT_EQ(lineTokens(std::string(101, '{')), opened + "<end>");
    EXPECT_EQ(layoutTop, 100);
    EXPECT_EQ(lineError(std::string(102, '{')), errorLine("Too many levels of program nesting"));
    EXPECT_EQ(layoutTop, 100) << "the failed push stores nothing";

    // Implicit blocks count the same.
    std::string script = "f = x";
    for (int i = 0; i < 101; i++) script += " where\n" + std::string(i + 2, ' ') + "x = y";
    openScript("deep.hs", script + "\n");
    startParse(TK_SCRIPT);
    EXPECT_EQ(reported([&] { tokens(true, 2000); }),
              "ERROR \"deep.hs\" (line 102): Too many levels of program nesting\n");
}

// ---------------------------------------------------------------- the repeat string

class RepeatString : public InputTest {
protected:
    char* saved = nullptr;
    void SetUp() override {
        InputTest::SetUp();
        saved = copyString(repeatStr);
        setStringOption(repeatStr, "$$");
    }
    void TearDown() override {
        setStringOption(repeatStr, saved);
        std::free(saved);
        InputTest::TearDown();
    }
    void rememberExpression(const char* var) { setLastExpr(pair(TAG_VARID, findText(var))); }
};

TEST_F(RepeatString, StandsForTheLastExpressionOnATypedLine) {
    rememberExpression("earlier");
    typeLine("$$ + $$$\n");
    startParse(TK_EXPR);
    EXPECT_EQ(token(), TK_REPEAT);
    ASSERT_TRUE(isPair(yylval));
    EXPECT_EQ(fst(yylval), TAG_VARID);
    EXPECT_STREQ(textToStr(snd(yylval)), "earlier");
    EXPECT_EQ(tokens(), "+ $$$ <end>") << "inside a longer operator it is not recognised";
}

TEST_F(RepeatString, IsAnOrdinaryNameInAScript) {
    rememberExpression("earlier");
    EXPECT_EQ(scriptTokens("f = $$\n"), "f = $$ } <end>");
}

TEST_F(RepeatString, WithoutAPreviousExpressionIsAnError) {
    EXPECT_EQ(lineError("1 + $$"), errorLine("Cannot use $$ without any previous input"));
}

TEST_F(RepeatString, AnIdentifierCanBeTheRepeatString) {
    rememberExpression("earlier");
    setStringOption(repeatStr, "it");
    typeLine("it its\n");
    startParse(TK_EXPR);
    EXPECT_EQ(token(), TK_REPEAT);
    EXPECT_EQ(tokens(), "its <end>");
}

// A null or empty repeat string turns the feature off: the text is an ordinary operator.
TEST_F(RepeatString, NullOrEmptyTurnsTheFeatureOff) {
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        if (setting == nullptr) {
            std::free(repeatStr);
            repeatStr = nullptr;
        } else {
            std::free(repeatStr);
            repeatStr = static_cast<char*>(std::calloc(1, 1));   // an empty string, not a copy
        }
        EXPECT_EQ(lineTokens("$$ x"), "$$ x <end>");
        EXPECT_FALSE(repeatOn);
        EXPECT_EQ(lineTokens("x"), "x <end>");
    }
}

TEST_F(RepeatString, AChangeTakesEffectAtTheNextParse) {
    rememberExpression("earlier");
    typeLine("$$ @@\n");
    startParse(TK_EXPR);
    EXPECT_EQ(token(), TK_REPEAT);
    setStringOption(repeatStr, "@@");
    EXPECT_EQ(describe(token()), "@@") << "not in the middle of a parse";
    typeLine("$$ @@\n");
    startParse(TK_EXPR);
    EXPECT_EQ(describe(token()), "$$");
    EXPECT_EQ(token(), TK_REPEAT);
}

}  // namespace
