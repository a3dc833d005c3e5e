// Tests of the option syntax shared by the command line and :set, and of the toggle listing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/storage.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"
#include "toplevel/koluMain.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

namespace {

// Runs one option word with the heap absent, as on the command line before install.
struct BeforeInstall {
    // The globals as they were, put back by the destructor so that later tests find the installed
    // heap and its size again.
    Cell* savedHeap;
    int savedSize;
    // A null heapFst makes the heap count as absent, so an h option can set heapSize instead of
    // ending in an error.
    BeforeInstall() : savedHeap(heapFst), savedSize(heapSize) { heapFst = nullptr; }
    ~BeforeInstall() {
        heapFst = savedHeap;
        heapSize = savedSize;
    }
};

// Works on an installed system. Reading the console text in SetUp discards earlier output, so that
// errorOf sees just what its own option word printed.
class Options : public ::testing::Test {
protected:
    void SetUp() override {
        ensureInstalled();
        consoleText();
    }
    // The error text an option word gives, or "" when it is accepted.
    static std::string errorOf(const char* word) {
        // An error leaves applyOption as a RecoveryJump after its message has gone to the console,
        // so the message is read back from there.
        try {
            applyOption(word);
        } catch (const RecoveryJump&) {
            std::string text = consoleText();
            std::size_t colon = text.find("ERROR: ");
            // The 7 is the length of "ERROR: ", and the text is cut before the newline. Output
            // without that marker is returned whole, so an unexpected message still shows up in
            // the comparison.
            return colon == std::string::npos ? text : text.substr(colon + 7, text.find('\n', colon) - colon - 7);
        }
        // The result of applyOption is dropped, so a word that it declines by returning false also
        // gives "".
        return "";
    }
};

TEST_F(Options, HeapSizeWords) {
    BeforeInstall before;
    int statistics = printStatistics;
    // A heap of -1 marks a row that expects an error and leaves heapSize unchecked.
    struct Case { const char* word; int heap; const char* error; };
    const bool small = KOLU_SMALL_MODEL;
    // K multiplies by 1000, and the product must still be an Int: 2147483K is 2147483000 and fits,
    // 2147484K does not; in the small model the limit lies between 32K and 33K. Sizes below the
    // minimum, 0 included, are raised to it. The sign makes no difference, and messages quote the
    // word from the h onwards, so "+sh" is reported as "h".
    const Case cases[] = {
        {"-h", -1, "Missing integer in option setting \"h\""},
        {"+hx", -1, "Missing integer in option setting \"hx\""},
        {"+h100", model::minHeapSize, ""},
        {"+h10k2", -1, "Unwanted characters after option setting \"h10k2\""},
        {"+h12x", -1, "Unwanted characters after option setting \"h12x\""},
        {small ? "+h32K" : "+h2147483K", small ? 32000 : 2147483000, ""},
        {small ? "+h33K" : "+h2147484K", -1, small ? "Option setting \"h33K\" is too large"
                                                   : "Option setting \"h2147484K\" is too large"},
        {small ? "+h32768" : "+h2147483648", -1, small ? "Option setting \"h32768\" is too large"
                                                       : "Option setting \"h2147483648\" is too large"},
        {"-h20000", 20000, ""},
        {"+h0", model::minHeapSize, ""},
        {"+h7K", model::minHeapSize, ""},
        {"+hK", -1, "Missing integer in option setting \"hK\""},
        {"+h-5", -1, "Missing integer in option setting \"h-5\""},
        {"+sh", -1, "Missing integer in option setting \"h\""},
        {small ? "+h32767" : "+h2147483647", model::maxHeapSize, ""},   // the largest Int
        {small ? "+h32767K" : "+h2147483647K", -1, small ? "Option setting \"h32767K\" is too large"
                                                         : "Option setting \"h2147483647K\" is too large"},
        {small ? "+h99999" : "+h99999999999", -1, small ? "Option setting \"h99999\" is too large"
                                                        : "Option setting \"h99999999999\" is too large"},
    };
    for (const Case& c : cases) {
        // A size that no row expects, so a value left by the previous row cannot pass for this
        // one's.
        heapSize = 1;
        EXPECT_EQ(errorOf(c.word), c.error) << c.word;
        if (c.heap >= 0) EXPECT_EQ(heapSize, c.heap) << c.word;
    }
    if (small) {
        heapSize = 1;
        EXPECT_EQ(errorOf("+h32767"), "");
        EXPECT_EQ(heapSize, model::maxHeapSize);   // lowered to the largest heap of the build
    }
    // Cleared first, so that the 1 expected below must come from the s in the word.
    printStatistics = 0;
    heapSize = 1;
    EXPECT_EQ(errorOf("+sh9000"), "");   // toggles before h, then h takes the rest
    EXPECT_EQ(printStatistics, 1);
    EXPECT_EQ(heapSize, 9000);
    printStatistics = statistics;
}

TEST_F(Options, HeapSizeCannotChangeOnceTheHeapExists) {
    // No BeforeInstall here: the heap made by ensureInstalled is in place, and the refused word
    // must leave the size alone.
    int before = heapSize;
    EXPECT_EQ(errorOf("+h50000"), "Cannot change heap size");
    EXPECT_EQ(heapSize, before);
}

TEST_F(Options, TogglesAndStringSettings) {
    int t = printResultType, s = printStatistics, f = failOnError;
    // Gives the string settings known values, so the checks below can tell a kept setting from a
    // replaced one.
    setStringOption(prompt, "? ");
    setStringOption(repeatStr, "$$");
    setStringOption(koluPath, "lib");
    setStringOption(koluEdit, "vi");

    EXPECT_FALSE(applyOption("x"));       // not an option: a script name
    EXPECT_TRUE(applyOption("-"));        // a lone sign changes nothing
    EXPECT_TRUE(applyOption("+stf"));
    EXPECT_EQ(printStatistics, 1);
    EXPECT_EQ(printResultType, 1);
    EXPECT_EQ(failOnError, 1);
    EXPECT_TRUE(applyOption("-st"));
    EXPECT_EQ(printStatistics, 0);
    EXPECT_EQ(printResultType, 0);

    // A setting letter with no text after it acts in two ways: p and r keep the current string,
    // while E and P, further down, clear theirs to null.
    EXPECT_TRUE(applyOption("+p"));
    EXPECT_STREQ(prompt, "? ");
    EXPECT_TRUE(applyOption("+r"));
    EXPECT_STREQ(repeatStr, "$$");
    EXPECT_TRUE(applyOption("-pKolu> "));
    EXPECT_STREQ(prompt, "Kolu> ");
    EXPECT_TRUE(applyOption("-E"));
    EXPECT_EQ(koluEdit, nullptr);
    // Toggles and a string setting can share a word: t is switched on, then P takes all the rest
    // as its text.
    EXPECT_TRUE(applyOption("+tP.;lib"));
    EXPECT_EQ(printResultType, 1);
    EXPECT_STREQ(koluPath, ".;lib");
    EXPECT_TRUE(applyOption("+P"));
    EXPECT_EQ(koluPath, nullptr);

    EXPECT_EQ(errorOf("+sz"), "Unknown toggle `z'");
    EXPECT_EQ(printStatistics, 1);   // letters before the unknown one have taken effect

    // The toggles and the prompt are global, so they are put back for the tests that follow.
    printResultType = t;
    printStatistics = s;
    failOnError = f;
    setStringOption(prompt, "? ");
}

TEST_F(Options, PrintTogglesListsOnlyThatStateAndNothingWhenNoneIs) {
    // One slot for each toggle; the table must not grow past 32 entries without enlarging this
    // array.
    int saved[32];
    int n = 0;
    for (const Toggle* t = toggle; t->letter != 0; t++) saved[n++] = *t->flag;
    for (const Toggle* t = toggle; t->letter != 0; t++) *t->flag = 1;
    consoleText();
    // With every flag on, the listing of those that are off is empty, without even a sign.
    printToggles(0);
    EXPECT_EQ(consoleText(), "");
    printToggles(1);
    EXPECT_EQ(consoleText(), "+stfgle.wkoui ");
    n = 0;
    // Restored in table order, the order in which they were saved. The last listing then shows the
    // toggles that are off in the state the test started with, so it depends on earlier tests
    // restoring their flags.
    for (const Toggle* t = toggle; t->letter != 0; t++) *t->flag = saved[n++];
    printToggles(0);
    EXPECT_EQ(consoleText(), "-stgl.ko ");
}

TEST_F(Options, EveryCommandHasItsOwnOneLetterAbbreviation) {
    std::string seconds;
    int n = 0;
    // Entries are read up to the null text, and n counts the expression entry too: 15 commands and
    // that one make 16.
    for (const CommandEntry* c = commandTable; c->text != nullptr; c++, n++) {
        if (c->text[0] == '\0') {
            EXPECT_EQ(c->code, CMD_EVAL);   // the expression entry ends the table
            EXPECT_EQ(c[1].text, nullptr);
            continue;
        }
        ASSERT_EQ(c->text[0], ':');
        // The second character is the abbreviation, so a new command must begin with a letter that
        // is not yet taken.
        EXPECT_EQ(seconds.find(c->text[1]), std::string::npos) << c->text;
        seconds += c->text[1];
    }
    EXPECT_EQ(seconds, "?cat!lrgeqsfnip");
    EXPECT_EQ(n, 16);
}

// The command line is read before install, so an error there ends the session start early.
TEST_F(Options, TwoProjectWordsOnTheCommandLineAreAnError) {
    // The words are arrays because argv needs writable char pointers. A lone + makes the next word
    // a project file name, and here that happens twice.
    char kolu[] = "kolu", plus1[] = "+", a[] = "a.prj", plus2[] = "+", b[] = "b.prj";
    char* argv[] = {kolu, plus1, a, plus2, b, nullptr};
    // Saved because the failed start leaves the count at 0, while other tests share the global.
    int loaded = scriptsLoaded;
    std::string text = errorFrom([&] { prepareSession(5, argv); });
    EXPECT_EQ(text, "ERROR: Multiple project filenames on command line\n");
    EXPECT_EQ(scriptsLoaded, 0);
    scriptsLoaded = loaded;
}

TEST_F(Options, AnErrorBeforeThePreludeIsLoadedIsFatal) {
    char kolu[] = "kolu", bad[] = "+z";
    char* argv[] = {kolu, bad, nullptr};
    // The statement runs in a child process, so neither the exit nor the cleared scriptsLoaded
    // reaches this one. The unknown toggle z raises the error, and with no script loaded it ends
    // the program with code 1.
    EXPECT_EXIT(
        {
            scriptsLoaded = 0;
            commandLoop(2, argv);
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR: Unable to load prelude");
}

}  // namespace
