// Tests of interning, invented texts, the saved-text area, the text hash and the fixity table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/unit/tablesSupport.h"

namespace {

using Texts = TablesTest;

// Strings that all fall in one bucket of the text hash: more than a bucket holds.
std::vector<std::string> collidingStrings(int count) {
    // Groups the generated strings by bucket until one group is large enough. The endless loop
    // must stop: with N buckets, N * (count - 1) + 1 strings force some bucket to hold count of
    // them. The count must be at least 1, because a group is first measured when it already has
    // one string.
    std::map<int, std::vector<std::string>> byBucket;
    for (int i = 0;; i++) {
        std::string s = "collide" + std::to_string(i);
        auto& group = byBucket[stringHash(s.c_str())];
        group.push_back(s);
        if (static_cast<int>(group.size()) == count) return group;
    }
}

TEST_F(Texts, InterningGivesOneTextPerString) {
    // The set has near misses on purpose: a difference in case, a prefix of another string, blanks
    // and the empty string, which gets a text like any other.
    const char* const strings[] = {"map", "Map", "", "+", "a longer string with blanks", "map2"};
    std::vector<Text> first;
    for (const char* s : strings) first.push_back(findText(s));
    for (std::size_t i = 0; i < std::size(strings); i++) {
        EXPECT_EQ(findText(strings[i]), first[i]) << strings[i];
        EXPECT_STREQ(textToStr(first[i]), strings[i]);
        EXPECT_FALSE(inventedText(first[i]));
        for (std::size_t j = 0; j < i; j++) EXPECT_NE(first[i], first[j]) << strings[i];
    }
}

TEST_F(Texts, NewStringsAreAppendedAtTheMark) {
    int before = textMark;
    Text t = findText("appendedHere");
    EXPECT_EQ(t, before);
    // The string takes its characters plus the closing NUL, so "appendedHere" moves the mark by 12
    // + 1 = 13. Looking it up again must find the stored copy and leave the mark alone.
    EXPECT_EQ(textMark, before + static_cast<int>(std::strlen("appendedHere")) + 1);
    findText("appendedHere");
    EXPECT_EQ(textMark, before + static_cast<int>(std::strlen("appendedHere")) + 1);
}

TEST_F(Texts, StringsBeyondAFullBucketAreFoundAndInternedOnce) {
    // Four more strings than a bucket has slots, so at least four of them cannot be recorded in
    // the bucket and have to be found in some other way.
    std::vector<std::string> group = collidingStrings(TEXT_HASH_SLOTS + 4);
    std::vector<Text> texts;
    for (const std::string& s : group) texts.push_back(findText(s.c_str()));
    int height = textMark;
    for (std::size_t i = 0; i < group.size(); i++) {
        EXPECT_EQ(findText(group[i].c_str()), texts[i]) << group[i];
        EXPECT_EQ(textToStr(texts[i]), group[i]);
    }
    // An unchanged mark shows that no lookup stored a second copy, which equal text numbers in the
    // loop above already suggest for each string.
    EXPECT_EQ(textMark, height);
}

TEST_F(Texts, HashBucketsOfKnownStrings) {
    struct Case { const char* s; int bucket; };
    // The first character has weight 11 and the second 4: "a" gives 1067 % 512 = 43, and "ab"
    // gives (1067 + 392) % 512 = 435. Characters count as signed, so \xff is -1; two of them sum
    // to -11 - 4 = -15, and the bucket is 15.
    const Case cases[] = {
        {"", 0},
        {"a", (11 * 97) % 512},
        {"ab", (11 * 97 + 4 * 98) % 512},
        {"\xff", 11},   // a negative sum counts by its magnitude
        {"\xff\xff", 8 + 3 + 4},
    };
    for (const Case& c : cases) EXPECT_EQ(stringHash(c.s), c.bucket) << c.s;
}

TEST_F(Texts, HashBucketIsInRangeEvenWhenTheSumWraps) {
    // Long runs of high characters overflow the sum in either cell width.
    for (int length : {1, 100, 1000, 5000}) {
        // The most negative signed character, -1 and a large positive one, so that the sum is
        // driven in both directions.
        for (char c : {'\x80', '\xff', 'z'}) {
            std::string s(static_cast<std::size_t>(length), c);
            int b = stringHash(s.c_str());
            EXPECT_GE(b, 0) << length;
            EXPECT_LT(b, TEXT_HASH_SIZE) << length;
        }
    }
}

TEST_F(Texts, InventedTextsPrintAsTheirNumber) {
    struct Case { Text t; const char* printed; bool invented; };
    // Texts from TEXT_SIZE upwards print as v and their distance from it, negative ones as d and
    // their magnitude. The last two rows are the ends of the interned range, where a text is not
    // invented; they have no printed form to compare.
    const Case cases[] = {
        {TEXT_SIZE, "v0", true},
        {TEXT_SIZE + 12, "v12", true},
        {-1, "d1", true},
        {-250, "d250", true},
        {TEXT_SIZE - 1, nullptr, false},
        {0, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inventedText(c.t), c.invented) << c.t;
        if (c.printed != nullptr) EXPECT_STREQ(textToStr(c.t), c.printed) << c.t;
    }
}

TEST_F(Texts, InventedTextsCountAwayFromTheInternedOnes) {
    // Each declarator is finished before the next begins, so a is certain to be invented before b,
    // and d before e. The differences are checked rather than the values, since the counters may
    // already have moved.
    Text a = inventText(), b = inventText();
    Text d = inventDictText(), e = inventDictText();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(e, d - 1);
    for (Text t : {a, b, d, e}) EXPECT_TRUE(inventedText(t)) << t;
}

// The counters stop where a text would no longer fit a cell, with the table's own message,
// instead of wrapping round onto other texts (in the small model after some 20000 names).
TEST_F(Texts, InventedTextsRunOutWithTheExhaustedError) {
    // The counter is held by reference, so the test can place it on the last usable text instead
    // of inventing thousands first. The fixture's drop puts the counters back afterwards.
    struct Case { const char* what; Text (*invent)(); int& counter; int last; };
    const Case cases[] = {
        {"inventText", inventText, inventedTextMark, model::maxCell - 1},
        {"inventDictText", inventDictText, dictTextMark, -(model::maxCell - 1)},
    };
    for (const Case& c : cases) {
        c.counter = c.last;
        Text t = c.invent();
        EXPECT_EQ(t, c.last) << c.what;
        EXPECT_EQ(static_cast<Cell>(t), t) << c.what;   // still fits a cell
        int counter = c.counter;
        std::string shown = errorFrom([&] { c.invent(); });
        EXPECT_TRUE(contains(shown, "Character string storage space exhausted")) << c.what << shown;
        // The refused call must not move the counter; otherwise repeated attempts would creep past
        // the limit.
        EXPECT_EQ(c.counter, counter) << c.what;
    }
}

TEST_F(Texts, SmallModelRunsOutOfInventedTextsOnlyAtTheCellLimit) {
    if (!KOLU_SMALL_MODEL) GTEST_SKIP() << "the full model has two thousand million";
    const int start = inventedTextMark;
    int count = 0;
    bool exhausted = false;
    // Written out instead of using errorFrom because the loop has to count the texts that
    // succeeded before the jump.
    try {
        for (;;) {
            Text t = inventText();
            ASSERT_EQ(static_cast<Cell>(t), t);
            count++;
        }
    } catch (const RecoveryJump&) {
        exhausted = true;
    }
    consoleText();
    EXPECT_TRUE(exhausted);
    // The texts handed out run from start to maxCell - 1, which makes maxCell - start of them.
    // With a start of 5 and a limit of 10 they would be 5 to 9, five texts.
    EXPECT_EQ(count, model::maxCell - start);
    EXPECT_EQ(inventedTextMark, model::maxCell);
}

TEST_F(Texts, SavedTextsGrowDownFromTheTopAndAreNeverFound) {
    Text word = findText("savedWord");
    Text copy = saveTextAtTop(word);
    // The copy ends right at the top of the area: nine characters and a NUL put its start at
    // TEXT_SIZE - 10.
    EXPECT_EQ(copy, TEXT_SIZE - static_cast<int>(std::strlen("savedWord")) - 1);
    EXPECT_EQ(savedTextStart, copy);
    EXPECT_STREQ(savedTextAt(copy), "savedWord");
    // The search must still give the interned original, since the copy at the top will be
    // discarded later.
    EXPECT_EQ(findText("savedWord"), word);

    Text invented = saveTextAtTop(TEXT_SIZE + 7);   // its printed name becomes characters
    // "v7" with its NUL takes three bytes, and it lies directly below the previous copy.
    EXPECT_EQ(invented, copy - 3);
    EXPECT_STREQ(savedTextAt(invented), "v7");
}

TEST_F(Texts, TableIsFullWhereTheSavedTextsBegin) {
    for (bool withSavedText : {false, true}) {
        int inner = startNewModule();
        if (withSavedText) saveTextAtTop(findText("a saved string of the last expression"));
        // The interned strings grow up and the saved ones grow down, so the gap between the two
        // marks is all the room there is. A filler of room - 1 characters and its NUL closes it
        // exactly, which must still be accepted.
        int room = savedTextStart - textMark;
        std::string filler(static_cast<std::size_t>(room - 1), 'f');
        Text t = findText(filler.c_str());   // exactly fills the gap with its NUL
        EXPECT_EQ(textMark, savedTextStart);
        EXPECT_STREQ(textToStr(t), filler.c_str());
        std::string shown = errorFrom([] { findText("x"); });
        EXPECT_TRUE(contains(shown, "Character string storage space exhausted")) << shown;
        // The other side of the gap is checked too: TEXT_SIZE prints as "v0" and would need three
        // bytes below the saved area.
        shown = errorFrom([] { saveTextAtTop(TEXT_SIZE); });
        EXPECT_TRUE(contains(shown, "Character string storage space exhausted")) << shown;
        EXPECT_EQ(findText(filler.c_str()), t);   // an existing string is still found
        dropModulesFrom(inner);
        // Empties the saved area as well, so that the next round begins with the full gap.
        savedTextStart = TEXT_SIZE;
    }
}

TEST_F(Texts, ResetEmptiesTheSavedAreaOnlyWithoutALastExpression) {
    saveTextAtTop(findText("kept"));
    int start = savedTextStart;
    savedExpr = mkInt(1);   // any last expression keeps the area
    textStorage(CTRL_RESET);
    EXPECT_EQ(savedTextStart, start);
    // Without a last expression nothing refers to the saved strings any more, so the same reset
    // now gives the area back.
    savedExpr = NIL;
    textStorage(CTRL_RESET);
    EXPECT_EQ(savedTextStart, TEXT_SIZE);
}

// ---------------------------------------------------------------- fixities

TEST_F(Texts, DeclaredFixitiesAndTheDefaults) {
    struct Case { const char* op; int declared; int expected; };
    // A declared value of -1 stands for no declaration. Undeclared symbols, including those
    // starting with a colon, get the default fixity, while plain names and constructors get 0,
    // meaning no operator syntax. Precedence 0 is a real declaration, as the second row shows.
    const Case cases[] = {
        {"<+>", ASSOC_LEFT | 6, ASSOC_LEFT | 6},
        {"<:>", ASSOC_RIGHT | 0, ASSOC_RIGHT | 0},
        {"`elemOf`", ASSOC_NONE | 4, ASSOC_NONE | 4},
        {"<undeclared>", -1, DEFAULT_OP_SYNTAX},
        {":undeclared", -1, DEFAULT_OP_SYNTAX},
        {"undeclaredName", -1, 0},
        {"UndeclaredCon", -1, 0},
    };
    for (const Case& c : cases)
        if (c.declared >= 0) addSyntax(3, findText(c.op), c.declared);
    for (const Case& c : cases) EXPECT_EQ(syntaxOf(findText(c.op)), c.expected) << c.op;
    EXPECT_EQ(assocOf(ASSOC_RIGHT | 7), ASSOC_RIGHT);
    EXPECT_EQ(precOf(ASSOC_RIGHT | 7), 7);
}

TEST_F(Texts, AFixityCannotBeDeclaredTwice) {
    addSyntax(1, findText("<++>"), ASSOC_LEFT | 5);
    startNewModule();   // a later script may not redeclare it either
    std::string shown = errorFrom([] { addSyntax(9, findText("<++>"), ASSOC_RIGHT | 5); });
    EXPECT_TRUE(contains(shown, "Attempt to redefine syntax of operator \"<++>\"")) << shown;
    // The refused declaration must leave the first one in force.
    EXPECT_EQ(syntaxOf(findText("<++>")), ASSOC_LEFT | 5);
}

TEST_F(Texts, TheFixityTableHoldsAHundredDeclarations) {
    // Starts at the current mark because the installation may have declared fixities already. Each
    // operator has the index in its text, since a repeated one would fail as a redefinition before
    // the table was full.
    int i = fixityMark;
    for (; i < NUM_FIXITIES; i++) addSyntax(1, findText(("<" + std::to_string(i) + ">").c_str()), ASSOC_NONE | 9);
    std::string shown = errorFrom([] { addSyntax(2, findText("<one too many>"), ASSOC_NONE | 1); });
    EXPECT_TRUE(contains(shown, "Too many fixity declarations")) << shown;
    EXPECT_EQ(fixityMark, NUM_FIXITIES);
}

}  // namespace
