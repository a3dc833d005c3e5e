// Tests of the settings file's rules over a fake profile store: defaults, checks, order and failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/config.h"
#include "runtime/storage.h"
#include "toplevel/options.h"
#include "toplevel/settingsFile.h"

namespace {

// ------------------------------------------------ a store in memory

class FakeStore : public ProfileStore {
public:
    // A missing entry is an absent key, which the rules treat differently from an empty value: an
    // absent Prompt keeps the current prompt, while an empty one makes it null.
    std::map<std::pair<std::string, std::string>, std::string> keys;
    std::vector<std::string> writes;    // "section/key" in the order written
    std::string failingKey;             // "section/key" whose write fails
    int flushes = 0;

    // The result tells absent from empty, and value is left untouched when the key is absent.
    bool read(const char* section, const char* key, std::string& value) override {
        auto found = keys.find({section, key});
        if (found == keys.end()) return false;
        value = found->second;
        return true;
    }
    // Records the attempt before deciding its outcome, so failed writes and removals also count in
    // writes.
    bool write(const char* section, const char* key, const char* value) override {
        std::string name = std::string(section) + "/" + key;
        writes.push_back(name);
        if (name == failingKey) return false;
        // Null asks for removal. It has to be tested before the assignment, because a std::string
        // cannot be built from a null pointer.
        if (value == nullptr)
            keys.erase({section, key});
        else
            keys[{section, key}] = value;
        return true;
    }
    void flush() override { ++flushes; }
    // Looking up an absent key here inserts it with an empty value, so a test for absence must use
    // keys.count, and before calling this for the same key.
    std::string value(const char* section, const char* key) { return keys[{section, key}]; }
    void set(const std::string& section, const std::string& key, const std::string& value) {
        keys[{section, key}] = value;
    }
};

// The callback receives just the text, so what it collects lives outside the fixture; SetUp
// empties it for the next test.
std::vector<std::string> notices;
void recordNotice(const char* text) { notices.push_back(text); }

// Lets a null setting be compared and printed as a string, and keeps it distinct from an empty
// one.
std::string text(const char* s) { return s != nullptr ? s : "<null>"; }

// Saves every setting the rules touch and puts it back, so that each case starts from the
// built-in values and the rest of the suite keeps its heap size.
class SettingsFile : public ::testing::Test {
protected:
    std::string savedPrompt, savedRepeat, savedPath, savedEdit;
    // Needed beside the saved texts: text() turns null into "<null>", so the copy alone could not
    // tell TearDown to put a null back.
    bool hadPrompt, hadRepeat, hadPath, hadEdit;
    // Flags in the order of the toggle table; TearDown walks the table in the same order to match
    // them up.
    std::vector<int> savedToggles;
    int savedHeapSize;
    // Filled by readSettings through the pointers in reading. Tests that expect a stored size to
    // be taken start from zero; the one that expects a notice instead starts from 25 and 80.
    int rows = 0, columns = 0;
    SettingsReading reading;

    void SetUp() override {
        hadPrompt = prompt != nullptr, hadRepeat = repeatStr != nullptr;
        hadPath = koluPath != nullptr, hadEdit = koluEdit != nullptr;
        savedPrompt = text(prompt), savedRepeat = text(repeatStr);
        savedPath = text(koluPath), savedEdit = text(koluEdit);
        for (const Toggle* t = toggle; t->letter != 0; ++t) savedToggles.push_back(*t->flag);
        savedHeapSize = heapSize;
        // Known starting values, set after the real ones are copied. The path and editor are not
        // preset, so a test that depends on their earlier value sets them itself.
        setStringOption(prompt, "? ");
        setStringOption(repeatStr, "$$");
        notices.clear();
        reading.screenRows = &rows;
        reading.screenColumns = &columns;
        // The path expected when the store has no Kolu/Path key.
        reading.libraryFolder = "c:\\bundled\\lib";
        reading.notice = recordNotice;
    }
    void TearDown() override {
        setStringOption(prompt, hadPrompt ? savedPrompt.c_str() : nullptr);
        setStringOption(repeatStr, hadRepeat ? savedRepeat.c_str() : nullptr);
        setStringOption(koluPath, hadPath ? savedPath.c_str() : nullptr);
        setStringOption(koluEdit, hadEdit ? savedEdit.c_str() : nullptr);
        int i = 0;
        for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = savedToggles[i++];
        heapSize = savedHeapSize;
    }
    // Reads the store before the heap exists; the heap size read is handed back, and the
    // suite's own size restored at once.
    int readBeforeHeap(FakeStore& store) {
        // With no heap yet, a stored size is put straight into heapSize; with one, it would be
        // held back and give a notice.
        reading.heapExists = false;
        readSettings(store, reading);
        // Must be copied before the next line overwrites it with the suite's size.
        int read = heapSize;
        heapSize = savedHeapSize;
        return read;
    }
};

// ------------------------------------------------ reading

TEST_F(SettingsFile, AbsentKeysGiveTheDefaults) {
    FakeStore store;
    int saved = *toggle[0].flag;
    // This call does the reading, so it has to come before the checks of the globals below.
    EXPECT_EQ(readBeforeHeap(store), model::defaultHeapSize);
    EXPECT_EQ(text(koluPath), "c:\\bundled\\lib");
    EXPECT_EQ(text(koluEdit), "c:\\windows\\notepad.exe");
    // SetUp put in these same two values, so the checks show that absent keys do not clear or
    // replace them.
    EXPECT_EQ(text(prompt), "? ");
    EXPECT_EQ(text(repeatStr), "$$");
    EXPECT_EQ(*toggle[0].flag, saved);
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(columns, 80);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SettingsFile, NoOptionsSectionKeepsEveryToggle) {
    FakeStore store;
    store.set("Kolu", "Path", "x");
    // A mixture of on and off, so that a reading which cleared or set all the flags would show.
    for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = t->letter == 'f' || t->letter == 'u';
    readBeforeHeap(store);
    for (const Toggle* t = toggle; t->letter != 0; ++t)
        EXPECT_EQ(*t->flag, t->letter == 'f' || t->letter == 'u' ? 1 : 0) << t->letter;
}

// One key's value and the setting it gives.
struct TextCase {
    const char* section;
    const char* key;
    std::string value;
    // The address of the global pointer, not its present value: the table is built before the
    // reading, which may make the setting point elsewhere.
    char** setting;
    std::string expected;   // "<null>" for a null setting
};

TEST_F(SettingsFile, StringValues) {
    std::string longPath(10000, 'p');
    std::string longPrompt(299, 'q');
    // A prompt without a final blank gains one, so 299 letters become 300 characters, while "Kolu>
    // " is left as it is. Empty values differ by key: Prompt and Path become null, but RepeatStr
    // keeps "$$".
    const TextCase cases[] = {
        {"Options", "Prompt", "Kolu>", &prompt, "Kolu> "},
        {"Options", "Prompt", "Kolu> ", &prompt, "Kolu> "},
        {"Options", "Prompt", "", &prompt, "<null>"},
        {"Options", "Prompt", longPrompt, &prompt, longPrompt + " "},
        {"Options", "RepeatStr", "!!", &repeatStr, "!!"},
        {"Options", "RepeatStr", "", &repeatStr, "$$"},   // empty keeps the current one
        {"Kolu", "Path", longPath, &koluPath, longPath},
        {"Kolu", "Path", "", &koluPath, "<null>"},
        {"Kolu", "Edit", "ed +%d %s", &koluEdit, "ed +%d %s"},
    };
    for (const TextCase& c : cases) {
        // Undoes the previous case. Without it the empty RepeatStr would find "!!" from the row
        // before and not the "$$" it expects.
        setStringOption(prompt, "? ");
        setStringOption(repeatStr, "$$");
        FakeStore store;
        store.set(c.section, c.key, c.value);
        readBeforeHeap(store);
        EXPECT_EQ(text(*c.setting), c.expected) << c.key << "=" << c.value.substr(0, 20);
    }
}

// One number's value and what it gives.
struct NumberCase {
    const char* section;
    const char* key;
    const char* value;
    int expected;
    bool notice;
};

TEST_F(SettingsFile, NumbersBeforeTheHeapAndConsoleExist) {
    // The size expected from a stored 50000: the small model caps it at 32765.
    const int big = KOLU_SMALL_MODEL ? 32765 : 50000;
    // Heap sizes end in three ways. Text that is no int, such as "abc" or 99999999999, gives the
    // default silently; a number that is too small, such as 5000 or -3, gives the default with a
    // notice; others are taken, up to the cap. Screen sizes out of range move to the nearest limit
    // without a notice, so 1000 rows become maxScreenRows, and "12x" is no number and gives 80
    // columns.
    const NumberCase cases[] = {
        {"Heap", "Size", "abc", model::defaultHeapSize, false},
        {"Heap", "Size", "5000", model::defaultHeapSize, true},
        {"Heap", "Size", "99999999999", model::defaultHeapSize, false},
        {"Heap", "Size", "-3", model::defaultHeapSize, true},
        {"Heap", "Size", "7500", 7500, false},
        {"Heap", "Size", "50000", big, false},
        {"Screen", "Rows", "0", minScreenRows, false},
        {"Screen", "Rows", "x", 25, false},
        {"Screen", "Rows", "40", 40, false},
        {"Screen", "Rows", "1000", maxScreenRows, false},
        {"Screen", "Columns", "10", minScreenColumns, false},
        {"Screen", "Columns", "12x", 80, false},
        {"Screen", "Columns", "999", maxScreenColumns, false},
    };
    for (const NumberCase& c : cases) {
        FakeStore store;
        store.set(c.section, c.key, c.value);
        // Clears what the previous case read, so that a size left over from it cannot pass for
        // this one's result.
        rows = columns = 0;
        notices.clear();
        int size = readBeforeHeap(store);
        int got = std::string(c.key) == "Size" ? size : std::string(c.key) == "Rows" ? rows : columns;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.value;
        // An assertion that stops the test, because notices[0] is read next and must exist.
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.key << "=" << c.value;
        if (c.notice)
            EXPECT_EQ(notices[0], "Heap size in Kolu.Ini too small. Using " +
                                      std::to_string(model::defaultHeapSize) + " bytes");
    }
}

TEST_F(SettingsFile, TogglesAreStoredAsOneOrZero) {
    // Any number other than 0 is stored as 1, so "2" and "-1" both turn the flag on. Text that is
    // no number keeps the flag: "yes" is tried from both 1 and 0 to show that it stays put.
    struct {
        const char* value;
        int before, expected;
    } cases[] = {{"2", 0, 1}, {"1", 0, 1}, {"-1", 0, 1}, {"0", 1, 0}, {"yes", 1, 1}, {"yes", 0, 0}, {"", 1, 1}};
    for (const auto& c : cases) {
        FakeStore store;
        store.set("Options", "s", c.value);
        printStatistics = c.before;
        readBeforeHeap(store);
        EXPECT_EQ(printStatistics, c.expected) << "s=" << c.value;
    }
}

TEST_F(SettingsFile, ChangesThatWaitForTheNextRun) {
    FakeStore store;
    // One away from the running size, yet not below the minimum: above the minimum it goes down by
    // one, otherwise up by one. The notice is then about a change and not about a size that is too
    // small.
    store.set("Heap", "Size", std::to_string(heapSize > model::minHeapSize ? heapSize - 1 : heapSize + 1));
    store.set("Screen", "Rows", "30");
    store.set("Screen", "Columns", "90");
    rows = 25, columns = 80;
    reading.heapExists = true;
    int before = heapSize;
    // Called directly, since readBeforeHeap would set heapExists back to false.
    readSettings(store, reading);
    EXPECT_EQ(heapSize, before);
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(notices, (std::vector<std::string>{"To change Heap size \n run Kolu again",
                                                 "To change number of screen rows run Kolu again",
                                                 "To change number of screen columns run Kolu again"}));

    // The same values as the running ones are no change.
    notices.clear();
    store.set("Heap", "Size", std::to_string(heapSize));
    store.set("Screen", "Rows", "25");
    store.set("Screen", "Columns", "80");
    readSettings(store, reading);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SettingsFile, DecimalInts) {
    // The whole text must be a decimal number that fits an int: both ends of the range pass, and
    // 2147483648, one past the top, fails. A sign needs digits after it, and a leading blank is
    // refused.
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},        {"42", true, 42},          {"-7", true, -7},
                 {"+7", true, 7},       {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
                 {"2147483648", false, 0}, {"", false, 0},          {"-", false, 0},
                 {"1.5", false, 0},     {"0x10", false, 0},        {" 1", false, 0}};
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(decimalInt(c.text, value), c.ok) << c.text;
        // The value is compared just for accepted texts; what a refused one leaves behind is not
        // laid down here.
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
}

// ------------------------------------------------ writing

TEST_F(SettingsFile, WritesEveryKeyInOrderThenFlushes) {
    FakeStore store;
    setStringOption(koluPath, "c:\\lib");
    // The null editor still produces a write call, which asks for removal, so "Kolu/Edit" stays in
    // the expected order below.
    setStringOption(koluEdit, nullptr);
    setStringOption(prompt, "Kolu> ");
    printStatistics = 1;
    EXPECT_TRUE(writeSettings(store, 30, 90));
    std::vector<std::string> order = {"Kolu/Path", "Kolu/Edit", "Options/Prompt", "Options/RepeatStr"};
    for (const char* letter : {"s", "t", "f", "g", "l", "e", ".", "w", "k", "o", "u", "i"})
        order.push_back(std::string("Options/") + letter);
    order.insert(order.end(), {"Heap/Size", "Screen/Rows", "Screen/Columns"});
    EXPECT_EQ(store.writes, order);
    EXPECT_EQ(store.flushes, 1);
    EXPECT_EQ(store.keys.count(std::make_pair(std::string("Kolu"), std::string("Edit"))), 0u);   // a null setting leaves no key
    EXPECT_EQ(store.value("Options", "Prompt"), "Kolu> ");
    EXPECT_EQ(store.value("Options", "s"), "1");
    EXPECT_EQ(store.value("Heap", "Size"), std::to_string(heapSize));
    EXPECT_EQ(store.value("Screen", "Rows"), "30");
    EXPECT_EQ(store.value("Screen", "Columns"), "90");
}

TEST_F(SettingsFile, NullSettingRemovesAnOldKey) {
    FakeStore store;
    store.set("Kolu", "Edit", "old editor");
    setStringOption(koluEdit, nullptr);
    EXPECT_TRUE(writeSettings(store, 25, 80));
    EXPECT_EQ(store.keys.count(std::make_pair(std::string("Kolu"), std::string("Edit"))), 0u);
    // The editor is null at this point, so the path checked next can come just from the reading.
    readBeforeHeap(store);
    EXPECT_EQ(text(koluEdit), "c:\\windows\\notepad.exe");   // the default again
}

TEST_F(SettingsFile, AFailedWriteIsReportedAndTheRestStillWritten) {
    FakeStore store;
    store.failingKey = "Options/Prompt";
    EXPECT_FALSE(writeSettings(store, 25, 80));
    // 4 texts, 12 toggles and 3 numbers make 19 attempts, the failing one included. The prompt is
    // third, so 16 more follow the failure.
    EXPECT_EQ(store.writes.size(), 19u);
    EXPECT_EQ(store.value("Screen", "Columns"), "80");
}

TEST_F(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    FakeStore store;
    setStringOption(koluPath, std::string(10000, 'd').c_str());
    setStringOption(koluEdit, "ed %s");
    // Ends in a blank already; without it the reading would add one and the prompt would not come
    // back the same.
    setStringOption(prompt, "Kolu> ");
    setStringOption(repeatStr, "!!");
    for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = t->letter == 'k' || t->letter == '.';
    writeSettings(store, 40, 100);
    // Overwrites settings after the write, so that the checks below see what the store gave back
    // and not what was still in memory.
    setStringOption(koluPath, "other");
    setStringOption(prompt, "? ");
    for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = 0;
    int size = readBeforeHeap(store);
    EXPECT_EQ(text(koluPath), std::string(10000, 'd'));
    EXPECT_EQ(text(koluEdit), "ed %s");
    EXPECT_EQ(text(prompt), "Kolu> ");
    EXPECT_EQ(text(repeatStr), "!!");
    for (const Toggle* t = toggle; t->letter != 0; ++t)
        EXPECT_EQ(*t->flag, t->letter == 'k' || t->letter == '.' ? 1 : 0) << t->letter;
    // The size written was the running one, which readBeforeHeap has restored by now; size holds
    // what was read.
    EXPECT_EQ(size, savedHeapSize);
    EXPECT_EQ(rows, 40);
    EXPECT_EQ(columns, 100);
}

}  // namespace
