// The browsers' lists, entry texts, pictures, notes and defining scripts, over the small prelude and tests/fixtures/browse.hs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "runtime/gc.h"
#include "tests/prelude/promptSupport.h"
#include "toplevel/browse.h"

namespace {

// Loads a fixture script through the prompt's loader, then reads its names, types and classes back
// and compares them with exact expected text. The line numbers expected in the notes are positions
// in the fixture's text, so moving a declaration there changes results here. Tests that read a
// list open a BrowseSession first, since the list is global and lasts only as long as that object.
// The script list is global too, and is swapped for each test and put back afterwards.
constexpr const char* fixturePath = KOLU_FIXTURES_DIR "/browse.hs";

// A file that cannot be opened yields an empty string here, not an error.
std::string fixtureText() {
    std::ifstream in(fixturePath);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The fixture loaded above the test's mark, named in a script list of the test's own whose
// slot for it holds the fixture's path (slot 0 the prelude's).
class BrowseTest : public PromptTest {
protected:
    // Owns the array that scriptList points into, so it must not grow or shrink while that pointer
    // is installed.
    std::vector<char*> slots;
    char** savedList = nullptr;
    int savedCount = 0;

    void SetUp() override {
        PromptTest::SetUp();
        ASSERT_EQ(load(fixtureText()), "");
        // Saved after the load, so TearDown puts back the list as the loader left it.
        savedList = scriptList;
        savedCount = scriptCount;
        // Slots run from 0 to mark + 1: with mark 3 there are five, and the fixture takes slot 4.
        // The slots between hold the prelude's path as filler. The casts only satisfy the element
        // type; the strings must not be written through.
        slots.assign(mark + 2, const_cast<char*>("Prelude.hs"));
        slots[mark + 1] = const_cast<char*>(fixturePath);
        scriptList = slots.data();
        scriptCount = int(slots.size());
    }
    // Undoes SetUp in reverse, so the base class's teardown no longer sees pointers into slots.
    void TearDown() override {
        scriptList = savedList;
        scriptCount = savedCount;
        PromptTest::TearDown();
    }

    static Tycon tyconOf(const char* s) { return findTycon(findText(s)); }
    static Class classOf(const char* s) { return findClass(findText(s)); }
    static std::string at(int line) { return std::string("   (") + fixturePath + "," + std::to_string(line) + ")"; }

    // The position of the entry with text s in the open browser's list, -1 when absent.
    static int positionOf(const char* s) {
        // The match is exact and case-sensitive, unlike the search under test, so its result can
        // serve as the expected position.
        for (int k = 0; k < browseListLength(); k++)
            if (browseEntryText(k) == s) return k;
        return -1;
    }
};

// ------------------------------------------------ the name browser

TEST_F(BrowseTest, NameListIsSortedIgnoringCaseWithoutHiddenOrUntypedNames) {
    BrowseSession session(BrowseSession::names);
    // Without a minimum length, an empty list would pass the loop below unchecked.
    ASSERT_GT(browseListLength(), 10);
    for (int k = 0; k < browseListLength(); k++) {
        Name n = browseListAt(k);
        ASSERT_TRUE(isName(n));
        EXPECT_NE(browseEntryText(k)[0], '_') << browseEntryText(k);
        EXPECT_NE(name(n).type, 0) << browseEntryText(k);
        // The first entry has no predecessor. Zero is accepted because two names may differ only
        // in case.
        if (k > 0) {
            EXPECT_LE(compareIgnoringCase(browseEntryText(k - 1).c_str(), browseEntryText(k).c_str()), 0)
                << browseEntryText(k - 1) << " before " << browseEntryText(k);
        }
    }
    EXPECT_GE(positionOf("Circle"), 0);
    EXPECT_GE(positionOf("area"), 0);
    // Valid positions run from 0 to length - 1; one step outside either end gives NIL.
    EXPECT_EQ(browseListAt(-1), NIL);
    EXPECT_EQ(browseListAt(browseListLength()), NIL);
}

TEST_F(BrowseTest, NameNotesByKind) {
    // The kind of name decides both the leading words and the picture; a plain function such as
    // area gets no leading words. The line of seq is read from the name table, so edits to the
    // prelude do not disturb this case.
    struct Case {
        const char* name;
        std::string notes;
        const char* picture;
    } cases[] = {
        {"Circle", "Data constructor, Circle :: Int -> Shape" + at(2), "DATACONSBMP"},
        {"w", "Selector function, w :: Shape -> Int" + at(2), "SELECTORBMP"},
        {"size", "Class member, size :: Sized a => a -> Int" + at(5), "MEMBERBMP"},
        {"area", "area :: Shape -> Int" + at(12), "NAMEBMP"},
        {"seq", "Primitive, seq :: Eval a => a -> b -> b   (Prelude.hs," + std::to_string(name(nameOf("seq")).line) + ")",
         "PRIMBMP"},
    };
    for (const Case& c : cases) {
        Name n = nameOf(c.name);
        ASSERT_NE(n, NIL) << c.name;
        EXPECT_EQ(nameNotes(n), c.notes);
        EXPECT_STREQ(namePicture(n), c.picture) << c.name;
    }
}

TEST_F(BrowseTest, NameWithoutSourceLineOrTypeHasNoPlaceOrType) {
    Name n = nameOf("area");
    int line = name(n).line;
    Type type = name(n).type;
    // Zero means "no line" and "no type". The entry is changed in place, so both fields are put
    // back below; the check between is an EXPECT, which lets the test go on to that even when it
    // fails.
    name(n).line = 0;
    name(n).type = 0;
    EXPECT_EQ(nameNotes(n), "area :: <Unknown type>");
    name(n).line = line;
    name(n).type = type;
}

TEST_F(BrowseTest, SearchIgnoresCaseWrapsAndReportsNoMatch) {
    BrowseSession session(BrowseSession::names);
    EXPECT_EQ(searchBrowseList("cIR"), positionOf("Circle"));
    EXPECT_EQ(searchBrowseList("AREA"), positionOf("area"));
    EXPECT_EQ(searchBrowseList("zzz"), -1);
}

TEST_F(BrowseTest, SearchFromTheSecondEntryWrapsToTheFirst) {
    // A list of three names of our own choosing: only the first begins with "ar".
    BrowseSession session(BrowseSession::none);
    Name names[] = {nameOf("area"), nameOf("Circle"), nameOf("w")};
    browseList = NIL;
    // cons adds at the front, so counting down from 2 leaves the list in array order: area,
    // Circle, w.
    for (int k = 2; k >= 0; k--) browseList = cons(names[k], browseList);
    // Starting at position 1, the search passes Circle and w, then wraps to area at 0. The next
    // search meets w at 2 before any wrap.
    EXPECT_EQ(searchBrowseList("AR"), 0);
    EXPECT_EQ(searchBrowseList("w"), 2);
    EXPECT_EQ(searchBrowseList(""), 1);   // every entry matches: the search begins at the second
}

// ------------------------------------------------ the type-constructor browser

TEST_F(BrowseTest, DataTypeNotesListConstructorsSelectorsAndInstances) {
    TyconNotes notes = tyconNotes(tyconOf("Shape"));
    // Two heading lines, two constructors, two selectors and at least one instance make seven; the
    // indexing below relies on it.
    ASSERT_GE(notes.lines.size(), 7u);
    EXPECT_EQ(notes.lines[0], "Datatype constructor:");
    EXPECT_EQ(notes.lines[1], "data Shape = ...");
    EXPECT_EQ(notes.lines[2], "Circle :: Int -> Shape");
    EXPECT_EQ(notes.lines[3], "Rect :: Int -> Int -> Shape");
    EXPECT_EQ(notes.lines[4], "w :: Shape -> Int");
    EXPECT_EQ(notes.lines[5], "h :: Shape -> Int");
    EXPECT_EQ(notes.constructors, 2);
    EXPECT_EQ(notes.selectors, 2);
    // Instances start at 6, after 2 headings, 2 constructors and 2 selectors. Their order is not
    // fixed here, so the wanted one is searched for.
    std::vector<std::string> instances(notes.lines.begin() + 6, notes.lines.end());
    EXPECT_NE(std::find(instances.begin(), instances.end(), "instance Sized Shape"), instances.end());
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    for (const std::string& line : instances) EXPECT_EQ(line.rfind("instance ", 0), 0u) << line;

    const char* pictures[] = {nullptr, nullptr, "DATACONSBMP", "DATACONSBMP", "SELECTORBMP", "SELECTORBMP", nullptr};
    for (int k = 0; k < 7; k++) {
        const char* p = tyconNotesPicture(notes, k);
        // A null picture is mapped to an empty string on both sides, for the headings and instance
        // lines that have none.
        EXPECT_STREQ(p == nullptr ? "" : p, pictures[k] == nullptr ? "" : pictures[k]) << "line " << k;
    }
    EXPECT_STREQ(tyconPicture(tyconOf("Shape")), "TYPECONSBMP");
}

TEST_F(BrowseTest, KindExpertHeadingShowsTheKind) {
    // A global switch, so it must be cleared again before other tests run.
    kindExpert = 1;
    EXPECT_EQ(tyconNotes(tyconOf("Shape")).lines[0], "Datatype constructor with kind *:");
    kindExpert = 0;
}

TEST_F(BrowseTest, SynonymsNewtypesAndContextsInNotes) {
    // Drops the script SetUp loaded, so the same text can be loaded again with three declarations
    // added at its end.
    again();
    ASSERT_EQ(load(fixtureText() + "newtype Box a = Box a\ntype Pair a = (a, a)\ninstance Eq a => Eq (Box a)\n"), "");
    TyconNotes box = tyconNotes(tyconOf("Box"));
    ASSERT_GE(box.lines.size(), 4u);
    EXPECT_EQ(box.lines[0], "Newtype constructor:");
    EXPECT_EQ(box.lines[1], "newtype Box a = ...");
    EXPECT_EQ(box.lines[2], "Box :: a -> Box a");
    // Skips the two headings and the single constructor line.
    EXPECT_NE(std::find(box.lines.begin() + 3, box.lines.end(), "instance Eq a => Eq (Box a)"), box.lines.end())
        << box.lines.back();
    EXPECT_STREQ(tyconPicture(tyconOf("Box")), "NEWTYPEBMP");

    TyconNotes pair = tyconNotes(tyconOf("Pair"));
    // A synonym has nothing after its heading and definition, not even instance lines.
    ASSERT_EQ(pair.lines.size(), 2u);
    EXPECT_EQ(pair.lines[0], "Type synonym:");
    // The script has a space after the comma and the note has none: the right side is printed from
    // the stored type, not copied from the source.
    EXPECT_EQ(pair.lines[1], "type Pair a = (a,a)");
    EXPECT_EQ(pair.constructors + pair.selectors, 0);
    EXPECT_EQ(tyconPicture(tyconOf("Pair")), std::string("TYPESINBMP"));
}

TEST_F(BrowseTest, TyconListHoldsKindedTypesSorted) {
    BrowseSession session(BrowseSession::tycons);
    EXPECT_GE(positionOf("Shape"), 0);
    for (int k = 1; k < browseListLength(); k++)
        EXPECT_LE(compareIgnoringCase(browseEntryText(k - 1).c_str(), browseEntryText(k).c_str()), 0);
    EXPECT_EQ(searchBrowseList("sha"), positionOf("Shape"));
}

// ------------------------------------------------ the class browser

TEST_F(BrowseTest, ClassTexts) {
    EXPECT_EQ(classEntryText(classOf("Ord")), "Ord a");
    EXPECT_EQ(superclassLine(classOf("Ord")), "Eq a");
    EXPECT_EQ(superclassLine(classOf("Sized")), "");
    EXPECT_EQ(superclassLine(classOf("Num")), "Eq a, Show a");
    Class sized = classOf("Sized");
    // fst below needs a real list cell, so an empty instance list must stop the test here.
    ASSERT_TRUE(isPair(cclass(sized).instances));
    EXPECT_EQ(instanceEntryText(fst(cclass(sized).instances)), "Sized Shape");
    EXPECT_EQ(memberEntryText(fst(cclass(sized).members)), "size :: Sized a => a -> Int");
}

// ------------------------------------------------ collections while a browser is open

TEST_F(BrowseTest, ListSurvivesCollectionsBetweenSelections) {
    int saved = consGC;
    consGC = 0;   // a browser may open in the middle of an evaluation
    {
        // The inner block ends the session before the checks that follow it, which look at what
        // closing restores.
        BrowseSession session(BrowseSession::tycons);
        EXPECT_EQ(consGC, 1);
        // These are string copies outside the collected heap, so a list damaged by a collection
        // would show up as a difference.
        std::vector<std::string> before;
        for (int k = 0; k < browseListLength(); k++) before.push_back(browseEntryText(k));
        for (int round = 0; round < 3; round++) {
            tyconNotes(browseListAt(positionOf("Shape")));
            garbageCollect();
            std::vector<std::string> after;
            for (int k = 0; k < browseListLength(); k++) after.push_back(browseEntryText(k));
            EXPECT_EQ(after, before);
        }
    }
    // Closing brings back the 0 found on opening, rather than simply switching collection on.
    EXPECT_EQ(consGC, 0);
    EXPECT_EQ(browseList, NIL);
    consGC = saved;
}

// ------------------------------------------------ defining scripts

TEST_F(BrowseTest, DefiningScriptsWithAndWithoutAFreeMark) {
    Inst sizedShape = fst(cclass(classOf("Sized")).instances);
    // Kept as a lambda so that the same six lookups run once with module marks free and once with
    // none left.
    auto lookups = [&] {
        return std::vector<int>{scriptDefiningClass(classOf("Sized")), scriptDefiningInst(sizedShape),
                                scriptDefiningName(nameOf("area")), scriptDefiningTycon(tyconOf("Shape")),
                                scriptDefiningClass(classOf("Eq")), scriptDefiningTycon(tyconOf("Bool"))};
    };
    // The first four are defined in the fixture, module mark + 1; Eq and Bool come from the
    // prelude, module 0.
    std::vector<int> expected = {mark + 1, mark + 1, mark + 1, mark + 1, 0, 0};
    int used = marksInUse;
    EXPECT_EQ(lookups(), expected);
    EXPECT_EQ(marksInUse, used);   // the temporary mark is dropped again

    // Remembers the level before the loop takes every remaining module, leaving no room for a
    // temporary mark; the lookups must still give the same answers.
    int top = marksInUse;
    while (marksInUse < NUM_MODULES) startNewModule();
    EXPECT_EQ(lookups(), expected);
    dropModulesFrom(top);
    EXPECT_STREQ(scriptFileName(mark + 1), fixturePath);
    // The last valid slot is scriptCount - 1, here the fixture's; positions outside the list give
    // an empty name.
    EXPECT_STREQ(scriptFileName(scriptCount), "");
    EXPECT_STREQ(scriptFileName(-1), "");
}

}  // namespace
