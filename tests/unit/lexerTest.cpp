// Tests of the lexer: character classes, names and keywords, numbers, literals and escapes, rendering.
#include <string>

#include "frontend/layout.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "runtime/bigInt.h"
#include "tests/unit/inputSupport.h"
#include "toplevel/machdep.h"


namespace {

using Lexer = InputTest;

// ---------------------------------------------------------------- character classes

TEST_F(Lexer, PrintableCharactersAreExactly32To126And161To255) {
    for (int c = 0; c < 256; c++) {
        // The gap from 127 to 160 holds DEL, the upper control codes and the no-break space. The
        // last of these still counts as white space, as the next test shows.
        bool printable = (c >= 32 && c <= 126) || (c >= 161 && c <= 255);
        EXPECT_EQ(isIn(c, CC_PRINT), printable) << c;
    }
    EXPECT_FALSE(isIn(-1, CC_PRINT | CC_SPACE | CC_IDTAIL)) << "the end of the input has no class";
}

TEST_F(Lexer, CharacterClassesOfTheEdgeCharacters) {
    struct Case {
        int c;
        // The whole mask is compared, so a surplus class fails as well as a missing one. Note that
        // '_' and the quote may continue a name but are neither small nor large letters, and that
        // 215 and 247 are symbols in the middle of the accented letters.
        int classes;
    } cases[] = {
        {'0', CC_DIGIT | CC_IDTAIL | CC_PRINT},   {'a', CC_SMALL | CC_IDTAIL | CC_PRINT},
        {'Z', CC_LARGE | CC_IDTAIL | CC_PRINT},   {'_', CC_IDTAIL | CC_PRINT},
        {'\'', CC_IDTAIL | CC_PRINT},             {'#', CC_SYMBOL | CC_PRINT},
        {'-', CC_SYMBOL | CC_PRINT},              {'`', CC_PRINT},
        {' ', CC_SPACE | CC_PRINT},               {'\t', CC_SPACE},
        {13, CC_SPACE},                           {160, CC_SPACE},
        {192, CC_LARGE | CC_IDTAIL | CC_PRINT},   {215, CC_SYMBOL | CC_PRINT},
        {222, CC_LARGE | CC_IDTAIL | CC_PRINT},   {223, CC_SMALL | CC_IDTAIL | CC_PRINT},
        {247, CC_SYMBOL | CC_PRINT},              {255, CC_SMALL | CC_IDTAIL | CC_PRINT},
        {161, CC_SYMBOL | CC_PRINT},              {127, 0},
        {0, 0},
    };
    // The table is indexed directly here, so the codes must stay within 0 to 255; the end of
    // input, -1, can only be asked about through isIn.
    for (const Case& k : cases) EXPECT_EQ(charClasses[k.c], k.classes) << k.c;
}

// ---------------------------------------------------------------- names, keywords, operators

TEST_F(Lexer, TokenCodesOfNamesKeywordsAndOperators) {
    struct Case {
        const char* line;
        // Punctuation is its own character code. The braces after "of" and "where" come from the
        // layout rule, whereas an explicit '{' after "let" or "do" suppresses the virtual one,
        // even with a comment in between. '#' starts a selector only when a small letter follows
        // directly: "# x" and "#A" give an operator and a name.
        std::vector<int> codes;
    } cases[] = {
        {"x Xs x' _y", {TK_VARID, TK_CONID, TK_VARID, '_', TK_VARID}},
        {"\xC0z \xDEz \xDFz \xF8z", {TK_CONID, TK_CONID, TK_VARID, TK_VARID}},
        {"case data type if then else in", {TK_CASE, TK_DATA, TK_TYPE, TK_IF, TK_THEN, TK_ELSE, TK_IN}},
        {"of x", {TK_OF, '{', TK_VARID, '}'}},
        {"where x", {TK_WHERE, '{', TK_VARID, '}'}},
        {"let {", {TK_LET, '{'}},
        {"do {- c -} {", {TK_DO, '{'}},
        {"infix infixl infixr primitive newtype default deriving",
         {TK_INFIX, TK_INFIXL, TK_INFIXR, TK_PRIMITIVE, TK_NEWTYPE, TK_DEFAULT, TK_DERIVING}},
        {"class instance module import hiding qualified as forall",
         {TK_CLASS, TK_INSTANCE, TK_MODULE, TK_IMPORT, TK_HIDING, TK_QUALIFIED, TK_AS, TK_FORALL}},
        {":: = .. @ \\ | <- - ! . -> ~ =>",
         {TK_COLONCOLON, '=', TK_DOTDOT, '@', '\\', '|', TK_LARROW, '-', '!', '.', TK_RARROW, '~',
          TK_IMPLIES}},
        {"+ :+ <=> ::: \xD7", {TK_VAROP, TK_CONOP, TK_VAROP, TK_CONOP, TK_VAROP}},
        {"( ) , ; [ ] `", {'(', ')', ',', ';', '[', ']', '`'}},
        {"#name # x #A", {TK_SELECTOR, TK_VAROP, TK_VARID, TK_VAROP, TK_CONID}},
        {"1 'a' \"s\"", {TK_NUMLIT, TK_CHARLIT, TK_STRINGLIT}},
    };
    for (const Case& k : cases) {
        typeLine(std::string(k.line) + "\n");
        startParse(TK_EXPR);
        std::vector<int> got;
        // Code 0 marks the end of the input and is left out of the comparison, which is why the
        // expected lists don't contain it.
        for (int t = token(); t != 0; t = token()) got.push_back(t);
        EXPECT_EQ(got, k.codes) << k.line;
    }
}

TEST_F(Lexer, TokenValuesAreTaggedNames) {
    typeLine("f Con + :+\n");
    startParse(TK_EXPR);
    const int tags[] = {TAG_VARID, TAG_CONID, TAG_VAROP, TAG_CONOP};
    const char* texts[] = {"f", "Con", "+", ":+"};
    for (int i = 0; i < 4; i++) {
        // Each call to token() replaces yylval, so the value has to be examined before the next
        // token is read.
        token();
        ASSERT_TRUE(isPair(yylval));
        EXPECT_EQ(fst(yylval), tags[i]);
        EXPECT_STREQ(textToStr(snd(yylval)), texts[i]);
    }
    typeLine("#label\n");
    startParse(TK_EXPR);
    EXPECT_EQ(token(), TK_SELECTOR);
    EXPECT_EQ(fst(yylval), TAG_LABEL_SELECTOR);
    // A selector wraps its text in one more cell than a name does, so extText is needed to reach
    // it. The '#' is not part of the text.
    EXPECT_STREQ(textToStr(extText(snd(yylval))), "label");
}

TEST_F(Lexer, KeywordsAndPunctuationCarryTheirRow) {
    openScript("rows.hs", "x\n\n  if (\n");
    startParse(TK_SCRIPT);
    // Skips the x, whose column 1 sets the block's indentation. The "if" stands further right and
    // so continues the declaration: no virtual semicolon comes before it.
    token();
    EXPECT_EQ(token(), TK_IF);
    EXPECT_EQ(intOf(yylval), 3);
    EXPECT_EQ(token(), '(');
    EXPECT_EQ(intOf(yylval), 3);
}

TEST_F(Lexer, OneQualifierIsDropped) {
    struct Case {
        const char* line;
        // Only a qualifier joined to what follows is dropped, and only one: in M.N.x the M goes,
        // then N, the dot and x are separate tokens. A keyword behind a qualifier keeps its
        // effect, so M.where still opens a block.
        const char* tokens;
    } cases[] = {
        {"M.x", "x <end>"},
        {"M.+", "+ <end>"},
        {"M.where", "where { <end>"},
        {"M.N.x", "N . x <end>"},
        {"M. x", "M . x <end>"},
        {"M.", "M . <end>"},
        {"M.Con", "Con <end>"},
    };
    for (const Case& k : cases) EXPECT_EQ(lineTokens(k.line), k.tokens) << k.line;
}

TEST_F(Lexer, IdentifiersAndOperatorsBeyondTheBufferAreTooLong) {
    struct Case {
        std::string line;
        // The limit is the same for names, operators and digits: 250 characters fit and 251 do
        // not.
        bool tooLong;
    } cases[] = {
        {std::string(250, 'a'), false},
        {std::string(251, 'a'), true},
        {std::string(250, '+'), false},
        {std::string(251, '+'), true},
        {std::string(250, '9'), false},
        {std::string(251, '9'), true},
    };
    for (const Case& k : cases) {
        if (!k.tooLong) {
            if (k.line[0] == '9') continue;   // 250 digits make an Integer (tested with the numbers)
            EXPECT_EQ(lineTokens(k.line), k.line + " <end>");
            continue;
        }
        EXPECT_EQ(lineError(k.line), errorLine("Maximum token length (250) exceeded")) << k.line.size();
    }
}

// The counter saturates instead of wrapping, however long the token.
TEST_F(Lexer, AVeryLongTokenIsStillTooLong) {
    // The first length is just past 65536: a 16-bit counter that wrapped would end at 10 and let
    // the token pass as a short one.
    for (std::size_t n : {65536u + 10u, 70000u}) {
        EXPECT_EQ(lineError(std::string(n, 'x')), errorLine("Maximum token length (250) exceeded")) << n;
        // Saturation stops the counter one past the limit, which is enough to tell that the token
        // is too long.
        EXPECT_EQ(tokenLength, MAX_TOKEN_LEN + 1);
        // Both lengths are even, so the backslashes form complete escaped pairs and the final
        // quote still ends the literal. An odd number would escape that quote.
        EXPECT_EQ(lineError('"' + std::string(n, '\\') + '"'), errorLine("Maximum token length (250) exceeded"));
        EXPECT_EQ(tokenLength, MAX_TOKEN_LEN + 1);
    }
}

// ---------------------------------------------------------------- numbers

TEST_F(Lexer, IntegerLiterals) {
    // The largest Int depends on the memory model, so the boundary is taken from the model rather
    // than written as a number.
    std::string maxInt = std::to_string(model::maxInt);
    struct Case {
        std::string line;
        // A base prefix counts only if a digit of that base follows: 0x1f is 16 + 15 = 31, but 0xg
        // is 0 followed by the name xg. Without a fraction there is no exponent, so 1e10 splits
        // too, and 1.. keeps its dots for the range operator. Numbers are shown by value, hence 7
        // for 007.
        std::string tokens;
    } cases[] = {
        {"0 7 42", "0 7 42 <end>"},
        {maxInt, maxInt + " <end>"},
        {"0x1f 0X1F 0xFf", "31 31 255 <end>"},
        {"0o17 0O17", "15 15 <end>"},
        {"0xg", "0 xg <end>"},
        {"0o8", "0 o8 <end>"},
        {"0x", "0 x <end>"},
        {"1e10", "1 e10 <end>"},
        {"1..", "1 .. <end>"},
        {"1.x", "1 . x <end>"},
        {"007", "7 <end>"},
    };
    for (const Case& k : cases) EXPECT_EQ(lineTokens(k.line), k.tokens) << k.line;
}

TEST_F(Lexer, FloatLiterals) {
    struct Case {
        const char* line;
        float value;
    } cases[] = {
        {"1.5e10", 1.5e10f}, {"1.5E10", 1.5e10f}, {"1.5e+10", 1.5e10f},
        {"1.5e-3", 1.5e-3f}, {"0.25", 0.25f},      {"12.0", 12.0f},
    };
    for (const Case& k : cases) {
        typeLine(std::string(k.line) + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_NUMLIT) << k.line;
        EXPECT_TRUE(isTagged(yylval, TAG_FLOAT)) << k.line;
        EXPECT_FLOAT_EQ(floatOf(yylval), k.value) << k.line;
        // The end must follow at once; a leftover token would mean that the exponent was split
        // off, as it is for 1e10.
        EXPECT_EQ(token(), 0) << k.line;
    }
    // After a fraction an 'e' commits the lexer to an exponent, so missing digits are an error
    // here and the 'e' is not read as the start of a name.
    EXPECT_EQ(lineError("1.5e x"), errorLine("Missing digits in exponent"));
    EXPECT_EQ(lineError("1.5e+"), errorLine("Missing digits in exponent"));
    EXPECT_EQ(lineError("1.5E-y"), errorLine("Missing digits in exponent"));
}

// Literals beyond the Int range become Integers.
TEST_F(Lexer, LiteralsBeyondTheIntRangeAreIntegers) {
    // Widening before the addition matters: where maxInt is the largest int, adding 1 in that type
    // would overflow.
    std::string beyond = std::to_string(static_cast<long long>(model::maxInt) + 1);
    for (const std::string& line : {beyond, std::string("0x80000000"), std::string("0o40000000000"),
                                    std::string("0x8000"), std::string(250, '9')}) {
        typeLine(line + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_NUMLIT);
        // 0x8000 is 32768, one more than a signed 16-bit number can hold. It is therefore an
        // Integer in the small model only, while the other literals exceed the Int range in both.
        if (line == "0x8000" && !KOLU_SMALL_MODEL) EXPECT_TRUE(isInt(yylval));
        else EXPECT_TRUE(isBignum(yylval)) << line;
    }
}

// ---------------------------------------------------------------- character literals

TEST_F(Lexer, CharacterLiterals) {
    struct Case {
        const char* line;
        // The longest escape name wins, so \SOH is 1 and not \SO followed by H. A control escape
        // is the character's code minus 64: \^A is 65 - 64 = 1 and \^_ is 95 - 64 = 31. Numeric
        // escapes reach up to 255 in each of the three bases.
        int code;
    } cases[] = {
        {"'a'", 'a'},       {"' '", ' '},         {"'\"'", '"'},      {"'\\''", '\''},
        {"'\\\\'", '\\'},   {"'\\\"'", '"'},      {"'\\n'", 10},      {"'\\a'", 7},
        {"'\\v'", 11},      {"'\\SOH'", 1},       {"'\\SO'", 14},     {"'\\NUL'", 0},
        {"'\\DEL'", 127},   {"'\\SP'", 32},       {"'\\^A'", 1},      {"'\\^@'", 0},
        {"'\\^_'", 31},     {"'\\^['", 27},       {"'\\65'", 'A'},    {"'\\x41'", 'A'},
        {"'\\o101'", 'A'},  {"'\\255'", 255},     {"'\\xff'", 255},   {"'\\o377'", 255},
        {"'\\0'", 0},       {"'\xE9'", 0xE9},
    };
    for (const Case& k : cases) {
        typeLine(std::string(k.line) + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_CHARLIT) << k.line;
        EXPECT_EQ(yylval, mkChar(k.code)) << k.line;
        // Finding the end here shows that the closing quote was consumed with the literal.
        EXPECT_EQ(token(), 0) << k.line;
    }
}

TEST_F(Lexer, CharacterLiteralErrors) {
    struct Case {
        const char* line;
        // The range cases use 256, the first code too large, in each base: \256, \o400 and \x100.
        // The twelve-digit escape would not fit a 32-bit int, so it must be refused without
        // overflowing. Gaps and \& are legal in strings but stand for no character, which makes
        // them errors between single quotes.
        const char* message;
    } cases[] = {
        {"''", "Illegal character constant"},
        {"'", "Illegal character constant"},
        {"'ab'", "Improperly terminated character constant"},
        {"'a", "Improperly terminated character constant"},
        {"'\\256'", "Decimal character escape out of range"},
        {"'\\999999999999'", "Decimal character escape out of range"},
        {"'\\&'", "Illegal use of `\\&' in character constant"},
        {"'\\ \\'", "Illegal use of gap in character constant"},
        {"'\\q'", "Illegal character escape sequence \"\\q\""},
        {"'\\SX'", "Illegal character escape sequence \"\\SX\""},
        {"'\\DC5'", "Illegal character escape sequence \"\\DC5\""},
        {"'\\o'", "Empty octal character escape"},
        {"'\\o8'", "Empty octal character escape"},
        {"'\\o400'", "Octal character escape out of range"},
        {"'\\x'", "Empty hexadecimal character escape"},
        {"'\\x100'", "Hexadecimal character escape out of range"},
        {"'\\^a'", "Unrecognised escape sequence `\\^a'"},
        {"'\t'", "Non printable character `\\9' in constant"},
        {"'\x7F'", "Non printable character `\\127' in constant"},
    };
    for (const Case& k : cases) EXPECT_EQ(lineError(k.line), errorLine(k.message)) << k.line;
}

// The end of the input right after a backslash (a file without a final newline).
TEST_F(Lexer, EndOfInputAfterABackslash) {
    // No newline follows the backslash, so the lexer meets the end of the input where it expects
    // the escape. Typed lines in these tests end with a newline and would not reach this case.
    openScript("end.hs", "x = '\\");
    startParse(TK_SCRIPT);
    std::string shown = reported([&] { tokens(); });
    EXPECT_EQ(shown, "ERROR \"end.hs\" (line 1): Illegal escape sequence\n");
    // Nor is there a character to name after "\^".
    openScript("end.hs", "x = \"\\^");
    startParse(TK_SCRIPT);
    EXPECT_EQ(reported([&] { tokens(); }), "ERROR \"end.hs\" (line 1): Illegal escape sequence\n");
}

// ---------------------------------------------------------------- string literals

TEST_F(Lexer, StringLiteralsAreKeptInTheirStoredForm) {
    struct Case {
        const char* line;
        // Most escapes are stored as the single byte they denote. A zero byte would end the C
        // string early, so it is kept as a backslash and '0', and a real backslash is doubled to
        // stay distinct from that. \& leaves nothing behind but separates: \SO\&H is 14 then H,
        // where \SOH would be 1.
        std::string stored;
    } cases[] = {
        {"\"\"", ""},
        {"\"abc\"", "abc"},
        {"\"a'b\"", "a'b"},
        {"\"\\SOH\"", "\x01"},
        {"\"\\SO\\&H\"", std::string("\x0EH")},
        {"\"\\SOX\"", std::string("\x0EX")},
        {"\"\\123\\&4\"", std::string("{4")},
        {"\"\\65\\&6\"", "A6"},
        {"\"a\\&\\&b\"", "ab"},
        {"\"a\\   \\b\"", "ab"},
        {"\"\\0\"", "\\0"},
        {"\"\\\\\"", "\\\\"},
        {"\"\\\"\"", "\""},
        {"\"\\^Z\"", "\x1A"},
    };
    for (const Case& k : cases) {
        typeLine(std::string(k.line) + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_STRINGLIT) << k.line;
        EXPECT_EQ(fst(yylval), TAG_STRING);
        EXPECT_EQ(textToStr(snd(yylval)), k.stored) << k.line;
        EXPECT_EQ(token(), 0) << k.line;
    }
}

TEST_F(Lexer, StringLiteralErrors) {
    struct Case {
        std::string line;
        // The limit applies to the stored form. After 249 letters, \0, \NUL and an escaped
        // backslash each add two characters, giving 251, although each denotes just one.
        const char* message;
    } cases[] = {
        {"\"abc", "Improperly terminated string"},
        {"\"a\\  b\"", "Missing `\\' terminating string literal gap"},
        {"\"a\tb\"", "Non printable character `\\9' in constant"},
        {"\"\\q\"", "Illegal character escape sequence \"\\q\""},
        {'"' + std::string(251, 'a') + '"', "Maximum token length (250) exceeded"},
        {'"' + std::string(249, 'a') + "\\0\"", "Maximum token length (250) exceeded"},
        {'"' + std::string(249, 'a') + "\\NUL\"", "Maximum token length (250) exceeded"},
        {'"' + std::string(249, 'a') + "\\\\\"", "Maximum token length (250) exceeded"},
    };
    for (const Case& k : cases) EXPECT_EQ(lineError(k.line), errorLine(k.message)) << k.line;

    // Just inside the limit.
    for (const std::string& line : {'"' + std::string(250, 'a') + '"', '"' + std::string(248, 'a') + "\\0\""}) {
        typeLine(line + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_STRINGLIT);
        // Both literals fill the limit exactly: 250 letters, or 248 letters plus the two
        // characters that store a zero byte.
        EXPECT_EQ(std::string(textToStr(snd(yylval))).size(), 250u);
    }
}

TEST_F(Lexer, AStringGapMayCrossLines) {
    // The gap swallows the newline and the indentation, so the layout rule sees no new line inside
    // the string and adds no token.
    EXPECT_EQ(scriptTokens("s = \"ab\\\n    \\cd\"\n"), "s = \"abcd\" } <end>");
    // In a literate script the lines that it crosses are program lines like the others.
    EXPECT_EQ(scriptTokens("> s = \"ab\\\n>    \\cd\"\n", "t.lhs"), "s = \"abcd\" } <end>");
    openScript("gap.hs", "s = \"ab\\\n\n   cd\"\n");
    startParse(TK_SCRIPT);
    EXPECT_EQ(reported([&] { tokens(true); }),
              "ERROR \"gap.hs\" (line 3): Missing `\\' terminating string literal gap\n");
}

// ---------------------------------------------------------------- rendering characters

TEST_F(Lexer, UnlexChar) {
    struct Case {
        int c;
        // Only the quote that encloses the text is escaped; the other kind is written as it is.
        int quote;
        const char* form;
    } cases[] = {
        {'"', '"', "\\\""}, {'\'', '"', "'"},   {'\'', '\'', "\\'"}, {'"', '\'', "\""},
        {'\\', '"', "\\\\"}, {'a', '"', "a"},    {10, '"', "\\n"},     {7, '"', "\\a"},
        {9, '"', "\\t"},     {0, '"', "\\NUL"},  {14, '"', "\\SO"},    {1, '"', "\\SOH"},
        {127, '"', "\\DEL"}, {128, '"', "\\128"}, {160, '"', "\\160"}, {0xE9, '"', "\xE9"},
        {-1, '"', "\xFF"},   {-128, '"', "\\128"}, {' ', '"', " "},
    };
    // Negative codes are chars of a signed type and are taken as bytes: -1 is 255, which is
    // printable, and -128 is 128, which needs a numeric escape.
    for (const Case& k : cases) EXPECT_STREQ(unlexChar(k.c, k.quote), k.form) << k.c;
}

TEST_F(Lexer, PrintStringQuotesOnlyWhenNeeded) {
    struct Case {
        const char* s;
        // A space, a double quote, a control character or a byte above ASCII brings on the quoted
        // form; a backslash alone does not and is then shown undoubled. Between \128 and the digit
        // 5 a \& is written, since \1285 would read as one number.
        const char* shown;
    } cases[] = {
        {"$$", "$$"},
        {"", ""},
        {"a\\b", "a\\b"},
        {"Kolu>", "Kolu>"},
        {"a b", "\"a b\""},
        {"a\"b", "\"a\\\"b\""},
        {"\xE9", "\"\xE9\""},
        {"a\tb", "\"a\\tb\""},
        {"\x80" "5", "\"\\128\\&5\""},
        {"\x0EH", "\"\\SO\\&H\""},
    };
    for (const Case& k : cases) {
        // Discards whatever the console has collected so far, so that the comparison below sees
        // the output of printString alone.
        consoleText();
        printString(k.s);
        EXPECT_EQ(consoleText(), k.shown) << k.s;
    }
    printString(nullptr);
    EXPECT_EQ(consoleText(), "");
}

// Every quoted form that printString writes reads back as the same string.
TEST_F(Lexer, PrintedStringsReadBackUnchanged) {
    // Most of these put a character after an escape that could be read as part of it, such as H
    // after \SO or a digit after a numeric code. None contains a zero byte, because printString
    // receives a C string and would stop there.
    const std::string strings[] = {
        std::string("\x0EH"), std::string("\x80") + "5", std::string("\x01") + "2",
        std::string("\x11") + "1", std::string("\x7F") + "9", std::string("a \x0E\x0EH\"\\"),
        std::string("\xA0") + "0", std::string("\x1B[0m"),
    };
    for (const std::string& s : strings) {
        consoleText();
        printString(s.c_str());
        std::string shown = consoleText();
        // Only the quoted form can be read back as a literal, so each string must contain
        // something that forces the quotes.
        ASSERT_EQ(shown.front(), '"') << shown;
        typeLine(shown + "\n");
        startParse(TK_EXPR);
        EXPECT_EQ(token(), TK_STRINGLIT) << shown;
        std::string expected;
        // The lexer stores a backslash doubled, so the expected text doubles it too; other
        // characters are stored as one byte.
        for (char c : s) expected += c == '\\' ? std::string("\\\\") : std::string(1, c);
        EXPECT_EQ(textToStr(snd(yylval)), expected) << shown;
        EXPECT_EQ(token(), 0) << shown;
    }
}

TEST_F(Lexer, EmptyEscapeBetweenForms) {
    struct Case {
        // The character written just before, or -1 at the start of a string, where nothing can run
        // together. A separator is needed if c would extend the previous escape: '5' after \128,
        // or 'H' after \SO. A newline is written \n, which no digit can extend, so 10 followed by
        // '3' needs none.
        int previous;
        int c;
        bool separated;
    } cases[] = {
        {-1, '1', false}, {128, '5', true},  {128, 'a', false}, {14, 'H', true},
        {14, 'h', false}, {1, 'H', false},   {'a', '1', false}, {17, '2', true},
        {10, '3', false}, {160, '0', true},  {'\\', '1', false},
    };
    for (const Case& k : cases) EXPECT_EQ(needsEmptyEscape(k.previous, k.c), k.separated) << k.previous << " " << k.c;
}

}  // namespace
