// Tests of the machine-dependent services: the script search, file status, the editor's words, floats.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/machine.h"
#include "runtime/gc.h"
#include "runtime/storage.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ------------------------------------------------------------------ the script search

// A tree of scripts in a temporary directory; the tests run in its cwd/ folder.
class ScriptSearch : public ::testing::Test {
protected:
    fs::path root, previousDirectory;
    char* previousPath = nullptr;

    void SetUp() override {
        ensureInstalled();
        root = uniqueTempDir("kolu-search");
        for (const char* file : {"cwd/A", "cwd/A.hs", "cwd/B.lhs", "cwd/C.hs", "cwd/C.lhs", "cwd/D.hs", "cwd/Mixed.hs",
                                 "cwd/M.hs", "cwd/Z.hs", "other/Main.hs", "other/M.hs", "lib1/X.hs", "lib1/P.hs",
                                 "lib2/X.hs", "lib2/Y.hs", "lib2/Z.hs", "lib2/P.lhs"}) {
            fs::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "module Main where\n";
        }
        fs::create_directories(root / "cwd" / "D");   // a directory is never a script
        previousDirectory = fs::current_path();
        fs::current_path(root / "cwd");
        previousPath = koluPath;
        koluPath = nullptr;
    }
    void TearDown() override {
        fs::current_path(previousDirectory);
        std::free(koluPath);
        koluPath = previousPath;
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string at(const std::string& relative) { return (root / relative).string(); }
    std::string normalised(const std::string& relative) { return normalisePath(at(relative).c_str()); }
};

TEST_F(ScriptSearch, FindsScriptsInTheDocumentedOrder) {
    struct Case {
        const char* along;   // importing script, relative to the tree, or null
        std::vector<const char*> path;   // search path elements: relative to the tree, "" empty
        const char* name;
        const char* found;   // relative to the tree
    };
    const Case cases[] = {
        {nullptr, {}, "A", "cwd/A"},                          // the bare name before any suffix
        {nullptr, {}, "B", "cwd/B.lhs"},
        {nullptr, {}, "C", "cwd/C.hs"},                       // .hs before .lhs
        {nullptr, {}, "C.lhs", "cwd/C.lhs"},
        {nullptr, {}, "D", "cwd/D.hs"},                       // the directory D is skipped
        {"other/Main.hs", {}, "M", "other/M.hs"},             // the importer's directory first
        {"other/Main.hs", {}, "A", "cwd/A"},                  // then the current directory
        {nullptr, {"lib1", "", "lib2", ""}, "X", "lib1/X.hs"},
        {nullptr, {"lib2", "lib1"}, "X", "lib2/X.hs"},        // path elements from the left
        {nullptr, {"lib1", "", "lib2"}, "Y", "lib2/Y.hs"},
        {"other/Main.hs", {"lib1", "", "lib2"}, "Z", "cwd/Z.hs"},   // an empty element is the current directory
        {nullptr, {"lib2", "lib1"}, "P", "lib2/P.lhs"},       // every suffix in one directory before the next
        {nullptr, {"lib1"}, "Nowhere", "cwd/Nowhere"},        // found nowhere: the name itself
    };
    for (const Case& c : cases) {
        std::string path;
        for (std::size_t i = 0; i < c.path.size(); i++) {
            if (i > 0) path += ";";
            if (c.path[i][0] != '\0') path += at(c.path[i]);
        }
        if (!c.path.empty() && std::string(c.path.back()).empty()) path += ";";
        std::free(koluPath);
        koluPath = copyString(path.c_str());
        std::string along = c.along != nullptr ? at(c.along) : std::string();
        std::string found = findPathname(c.along != nullptr ? along.c_str() : nullptr, c.name);
        EXPECT_EQ(found, normalised(c.found)) << c.name << " along " << (c.along ? c.along : "nothing") << " path " << path;
    }
}

TEST_F(ScriptSearch, FullPathsAreAbsoluteCleanAndKeepTheirCaseWhereNamesAreCaseSensitive) {
#ifdef _WIN32
    std::string found = findPathname(nullptr, "Mixed");   // names ignore case: the path is lowered
    EXPECT_EQ(found, normalised("cwd/Mixed.hs"));
    EXPECT_EQ(found.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << found;
#else
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(std::string(findPathname(nullptr, "Mixed")), cwd + "/Mixed.hs");
    EXPECT_EQ(std::string(normalisePath("./sub/../Q.hs")), cwd + "/Q.hs");
    EXPECT_EQ(std::string(normalisePath("/a//b/./c/..")), "/a/b");
    EXPECT_EQ(std::string(normalisePath("/")), "/");
#endif
}

// What findPathname gives, or "ERROR" followed by the report when it ends in an error.
static std::string searchResult(const char* along, const char* name) {
    consoleText();
    try {
        return findPathname(along, name);
    } catch (const RecoveryJump&) {
        return "ERROR " + consoleText();
    }
}

// A relative name of exactly n characters that names cwd/C.hs: "./" steps, then "C.hs".
static std::string paddedName(std::size_t n) {
    std::string name;
    while (name.size() + 4 < n) name += name.size() + 5 == n ? "/" : "./";
    return name + "C.hs";
}

// A path beyond the platform's limit is an error, never cut (cut, the name below would open
// C.hs); a candidate beyond it names no file and the search goes on.
TEST_F(ScriptSearch, PathsBeyondThePlatformsLimitAreErrorsNeverCut) {
    const std::size_t limit = pathLengthLimit;
    const std::string tooLong = "File name too long (more than " + std::to_string(limit) + " characters)";
    const std::string longDirectory = at(std::string(limit, 'd'));
    const std::string longAlong = longDirectory + "/Main.hs";
    struct Case {
        std::string along;                 // empty: none
        std::string path;                  // the search path
        std::string name;
        const char* found;                 // relative to the tree, or null for the error
    };
    const Case cases[] = {
        {"", "", paddedName(limit), "cwd/C.hs"},                 // exactly at the limit
        {"", "", paddedName(limit) + "x", nullptr},              // one more: its cut form exists
        {"", "", paddedName(limit + 200), nullptr},
        {"", longDirectory + ";" + at("lib2"), "Y", "lib2/Y.hs"},    // a long element is passed over
        {longAlong, "", "A", "cwd/A"},                           // and so is a long importer's directory
    };
    for (const Case& c : cases) {
        std::free(koluPath);
        koluPath = copyString(c.path.c_str());
        std::string result = searchResult(c.along.empty() ? nullptr : c.along.c_str(), c.name.c_str());
        if (c.found != nullptr) EXPECT_EQ(result, normalised(c.found)) << c.name.size() << " characters";
        else EXPECT_TRUE(contains(result, "ERROR") && contains(result, tooLong)) << c.name.size() << " characters: " << result;
    }

    // A full path is checked too, whether or not the name itself fits.
    std::string base = at("cwd") + "/";
    std::string atLimit = base + std::string(limit - base.size(), 'f');
    EXPECT_EQ(std::strlen(normalisePath(atLimit.c_str())), limit);
    std::string beyond = atLimit + "f";
    EXPECT_TRUE(contains(errorFrom([&] { normalisePath(beyond.c_str()); }), tooLong));
}

#ifndef _WIN32
// Without a current directory a relative name cannot be made full: it is an error, never a
// name under the root. Absolute names and the search path still work.
TEST_F(ScriptSearch, RelativeNamesNeedACurrentDirectory) {
    fs::create_directories(root / "gone");
    fs::current_path(root / "gone");
    fs::remove(root / "gone");
    const std::string missing = "Unable to find the current directory for file \"";
    struct Case {
        const char* along;    // relative to the tree, or null
        std::string path;     // the search path
        const char* name;
        const char* found;    // relative to the tree, or null for the error
    };
    const Case cases[] = {
        {nullptr, "", "Nowhere", nullptr},
        {nullptr, "lib2", "Y", nullptr},                  // a relative element finds nothing either
        {nullptr, at("lib2"), "Y", "lib2/Y.hs"},
        {"other/Main.hs", "", "M", "other/M.hs"},
        {nullptr, "", nullptr, "cwd/A"},                  // null name: the absolute path of cwd/A
    };
    for (const Case& c : cases) {
        std::free(koluPath);
        koluPath = copyString(c.path.c_str());
        std::string along = c.along != nullptr ? at(c.along) : std::string();
        std::string name = c.name != nullptr ? c.name : at(c.found);
        std::string result = searchResult(c.along != nullptr ? along.c_str() : nullptr, name.c_str());
        if (c.found != nullptr) EXPECT_EQ(result, normalised(c.found)) << name;
        else EXPECT_TRUE(contains(result, "ERROR") && contains(result, missing + name + "\"")) << name << ": " << result;
    }
    EXPECT_TRUE(contains(errorFrom([] { normalisePath("./Rel.hs"); }), missing + "./Rel.hs\""));
}
#endif

TEST_F(ScriptSearch, FileStatusOfAMissingFileIsZeroAndOfAFileItsSize) {
    std::time_t t = 12345;
    long size = 678;
    fileStatus(at("cwd/none.hs").c_str(), &t, &size);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(size, 0);
    std::ofstream(at("cwd/five.txt"), std::ios::binary) << "12345";
    fileStatus(at("cwd/five.txt").c_str(), &t, &size);
    EXPECT_NE(t, 0);
    EXPECT_EQ(size, 5);
}

// ------------------------------------------------------------------ the editor

TEST(Editor, TheCommandIsSplitIntoWordsBeforeAnythingIsSubstituted) {
    struct Case {
        const char* setting;
        const char* file;
        int line;
        std::vector<std::string> words;
    };
    const std::string longName(EDITOR_COMMAND_SIZE, 'x');
    const Case cases[] = {
        {"vi +%d %s", "a.hs", 12, {"vi", "+12", "a.hs"}},
        {"vi +%d %s", "my file.hs", 3, {"vi", "+3", "my file.hs"}},                 // one argument
        {"vi +%d %s", "a.hs -c !rm x", 3, {"vi", "+3", "a.hs -c !rm x"}},           // no extra arguments
        {"ed %s:%d", "a\"b.hs", 9, {"ed", "a\"b.hs:9"}},                            // a quote stays in it
        {"ed %s", "%d%s", 4, {"ed", "%d%s"}},                                       // substituted text is not read again
        {"vi +%d %s", "a.hs", 0, {"vi", "a.hs"}},                                   // line 0: no template
        {"vi", "a.hs", 5, {"vi", "a.hs"}},                                          // no template
        {"ed -l %d", "a.hs", 4, {"ed", "a.hs"}},                                    // a template without %s is dropped
        {"ed 100%% %x%s", "a.hs", 2, {"ed", "100%", "xa.hs"}},
        {"ed %s %", "a.hs", 2, {"ed", "a.hs"}},                                     // a lone % is dropped
        {"\"C:\\Program Files\\Ed\\ed.exe\" -n%d \"%s\"", "x y.hs", 7,
         {"C:\\Program Files\\Ed\\ed.exe", "-n7", "x y.hs"}},                       // a quoted program is one word
        {"  vi   +%d\t%s  ", "a.hs", 1, {"vi", "+1", "a.hs"}},
        {"vi +%d %s", nullptr, 3, {"vi"}},                                          // no file
        {"vi +%d %s", "", 3, {"vi"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        EXPECT_TRUE(editorWords(c.setting, c.file, c.line, words)) << c.setting;
        EXPECT_EQ(words, c.words) << c.setting << " with " << (c.file ? c.file : "no file");
    }

    std::vector<std::string> words;
    EXPECT_FALSE(editorWords("vi +%d %s", longName.c_str(), 1, words)) << "a command that does not fit";
    EXPECT_TRUE(editorWords("vi", std::string(EDITOR_COMMAND_SIZE - 3, 'y').c_str(), 1, words)) << "one that just fits";
    EXPECT_FALSE(editorWords("   ", "a.hs", 1, words));
    EXPECT_TRUE(words.empty());
}

TEST(Editor, ErrorsComeBeforeAnythingIsStarted) {
    ensureInstalled();
    char* saved = koluEdit;
    koluEdit = nullptr;
    EXPECT_TRUE(contains(errorFrom([] { startEdit(3, "a.hs"); }), "Kolu is not configured to use an editor"));
    koluEdit = copyString("   ");
    EXPECT_TRUE(contains(errorFrom([] { startEdit(3, "a.hs"); }), "Kolu is not configured to use an editor"));
    std::free(koluEdit);
    koluEdit = copyString("vi +%d %s");
    const std::string longName(EDITOR_COMMAND_SIZE, 'x');
    EXPECT_TRUE(contains(errorFrom([&] { startEdit(3, longName.c_str()); }), "Editor command too long"));
    std::free(koluEdit);
    koluEdit = saved;
}

TEST(Editor, WindowsCommandLinesQuoteWhatTheRunTimeWouldSplit) {
    struct Case { std::vector<std::string> words; const char* line; };
    const Case cases[] = {
        {{"ed", "a.hs"}, "ed a.hs"},
        {{"C:\\Program Files\\ed.exe", "x y.hs"}, "\"C:\\Program Files\\ed.exe\" \"x y.hs\""},
        {{"ed", "a\"b"}, "ed \"a\\\"b\""},
        {{"ed", "dir\\"}, "ed dir\\"},                        // no quotes: backslashes stay as they are
        {{"ed", "my dir\\"}, "ed \"my dir\\\\\""},            // doubled before the closing quote
        {{"ed", "a\\\"b"}, "ed \"a\\\\\\\"b\""},
        {{"ed", ""}, "ed \"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsCommandLine(c.words), c.line);
}

#ifndef _WIN32
// The words reach the program as they are: a file name with a blank stays one argument.
TEST(Editor, TheProgramGetsTheWordsAsItsArguments) {
    fs::path out = uniqueTempDir("kolu-spawn") / "arguments";
    std::string script = "printf '%s|' \"$#\" \"$@\" > '" + out.string() + ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() + "'";
    EXPECT_TRUE(spawnDetached({"sh", "-c", script, "sh", "my file.hs", "a\"b", "+3"}));
    for (int i = 0; i < 200 && !fs::exists(out); i++) usleep(10000);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "3|my file.hs|a\"b|+3|");
    fs::remove_all(out.parent_path());
    EXPECT_FALSE(spawnDetached({"/nonexistent/kolu-editor", "a.hs"}));
}
#endif

TEST(Machdep, ShellEscapesAreRefusedAndBreaksRememberTheirSetting) {
    ensureInstalled();
    std::string text = errorFrom([] { shellEsc("ls"); });
    EXPECT_EQ(text, "\nSorry, this version of Kolu does not support shell escapes.\n");
    bool before = breakOn(true);
    EXPECT_TRUE(breakOn(false));
    EXPECT_FALSE(breakOn(before));
}

// ------------------------------------------------------------------ floats

class Floats : public ::testing::Test {
protected:
    void SetUp() override {
        ensureInstalled();
        sp = -1;
    }
    void TearDown() override {
        sp = -1;
        consGC = 1;
    }
    static std::uint32_t bits(float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
};

TEST_F(Floats, CellsHoldSinglePrecisionValuesInEitherModel) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double in; float out; };
    const Case cases[] = {
        {0.0, 0.0f}, {-0.0, -0.0f}, {1.5, 1.5f}, {-2.25, -2.25f}, {0.1, 0.1f},
        {FLT_MAX, FLT_MAX}, {FLT_MIN / 4, FLT_MIN / 4}, {inf, HUGE_VALF}, {-inf, -HUGE_VALF},
        {1e300, HUGE_VALF}, {-1e300, -HUGE_VALF}, {3.4028235e38, FLT_MAX},
        {static_cast<double>(floatFromParts(0x7000, 0x3F80)), floatFromParts(0x7000, 0x3F80)},
    };
    for (const Case& c : cases) {
        Cell f = mkFloat(c.in);
        EXPECT_EQ(whatIs(f), TAG_FLOAT);
        EXPECT_EQ(bits(floatOf(f)), bits(c.out)) << c.in;
        EXPECT_EQ(floatFromParts(part1Float(c.in), part2Float(c.in)), c.out) << c.in;
        if (KOLU_SMALL_MODEL) {
            EXPECT_EQ(TAG_FLOAT, 36);
            EXPECT_TRUE(isPair(snd(f)));
            EXPECT_TRUE(isInt(fst(snd(f))));
            EXPECT_TRUE(isInt(snd(snd(f))));
        } else {
            EXPECT_EQ(TAG_FLOAT, 15);
            EXPECT_EQ(static_cast<std::uint32_t>(snd(f)), bits(c.out));
        }
    }
    EXPECT_TRUE(std::isnan(floatOf(mkFloat(std::nan("")))));
}

TEST_F(Floats, FloatCellsSurviveACollection) {
    const double values[] = {1.0, -0.5, 1.0e10, static_cast<double>(floatFromParts(0x7000, 0x3F80))};
    for (double v : values) push(mkFloat(v));
    consGC = 0;
    garbageCollect();
    for (int i = 0; i <= sp; i++) EXPECT_EQ(floatOf(stackAt(i)), static_cast<float>(values[i])) << values[i];
}

// The low half of a split float must survive a collection that the high half's allocation
// starts: the free list is left with a single cell when the float is made.
TEST_F(Floats, TheHalfBuiltFloatIsARootWhileItsSecondHalfIsAllocated) {
    const float value = floatFromParts(0x7000, 0x3F80);   // both halves are boxed Ints in the small model
    consGC = 0;
    garbageCollect();
    {
#ifdef KOLU_GC_EVERY_ALLOC
        bool saved = gcAtEveryAllocation;
        gcAtEveryAllocation = false;
#endif
        while (freeList != NIL && snd(freeList) != NIL) pair(NIL, NIL);
#ifdef KOLU_GC_EVERY_ALLOC
        gcAtEveryAllocation = saved;
#endif
    }
    Cell f = mkFloat(value);
    push(f);
    EXPECT_EQ(floatOf(f), value);
    garbageCollect();   // nothing of it may have been reused
    EXPECT_EQ(floatOf(f), value);
}

TEST_F(Floats, FloatTextsHaveAPointAndNonFiniteValuesPrintAlike) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {1.0, "1.0"}, {0.25, "0.25"}, {1e10, "1.0e+10"}, {-3.0, "-3.0"}, {100000.0, "100000.0"},
        {1e6, "1.0e+06"}, {123456789.0, "1.23457e+08"}, {1e-5, "1.0e-05"}, {0.1f, "0.1"},
        {0.0, "0.0"}, {-0.0, "-0.0"}, {1.5e-7, "1.5e-07"}, {1e100, "1.0e+100"},
        {inf, "inf.0"}, {-inf, "-inf.0"}, {std::nan(""), "nan.0"}, {-std::nan(""), "nan.0"},
    };
    for (const Case& c : cases) EXPECT_STREQ(floatToString(c.x), c.text) << c.x;
}

TEST_F(Floats, LiteralTextsConvertToTheNearestSingle) {
    struct Case { const char* text; float value; };
    const Case cases[] = {{"1.5", 1.5f}, {"1.0e-2", 0.01f}, {"0.1", 0.1f}, {"3.0e38", 3.0e38f}, {"1.0e39", HUGE_VALF}};
    for (const Case& c : cases) EXPECT_EQ(stringToFloat(c.text), c.value) << c.text;
}

}  // namespace
