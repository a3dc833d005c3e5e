// The toggles and valued options, their common syntax, the help texts and the table of commands.
#include "toplevel/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

// Keeps the interpreter's settings, parses option words into them and prints them back as help. A
// word enters through applyOption, which hands plain letters to setToggle one at a time and gives
// the rest of the word to a valued option as soon as it meets one. Numbers pass through
// readOptionNumber and strings through setStringOption, so the string globals own their heap
// copies. The toggle table drives parsing, the listing and the help alike, and setToggle writes
// through its flag pointers into the globals that other modules read directly.
void printString(const char* s);   // the lexer's quoting of a string setting

// ---------------------------------------------------------------- toggles

int printStatistics = 0;
int printResultType = 0;
int failOnError = 1;
int gcMessages = 0;
int literateScripts = 0;
int literateErrors = 1;
int progressDots = 0;
int showLoadedFiles = 1;
int kindExpert = 0;
int allowOverlap = 0;
int useShow = 1;
int chaseImports = 1;

// A new toggle needs its flag and a row above the zero letter, where the loops stop. The letters
// h, p, r, P and E are not free: applyOption takes them as valued options before it looks here.
const Toggle toggle[] = {
    {'s', "Print no. reductions/cells after eval", &printStatistics},
    {'t', "Print type after evaluation", &printResultType},
    {'f', "Terminate evaluation on first error", &failOnError},
    {'g', "Print no. cells recovered after gc", &gcMessages},
    {'l', "Literate scripts as default", &literateScripts},
    {'e', "Warn about errors in literate scripts", &literateErrors},
    {'.', "Print dots to show progress", &progressDots},
    {'w', "Always show which files loaded", &showLoadedFiles},
    {'k', "Show kind errors in full", &kindExpert},
    {'o', "Allow overlapping instances", &allowOverlap},
    {'u', "Use \"show\" to display results", &useShow},
    {'i', "Chase imports while loading files", &chaseImports},
    {0, nullptr, nullptr},
};

// ---------------------------------------------------------------- valued options

char* prompt = nullptr;
// Must be replaced through setStringOption, as the other string options are: it frees the old
// value, so a literal assigned here would later be passed to free.
char* repeatStr = nullptr;
char* koluPath = nullptr;
char* koluEdit = nullptr;

void setStringOption(char*& setting, const char* value) {
    // Copied before the old text is freed, because value may point into the setting itself.
    char* copied = copyString(value);
    std::free(setting);
    setting = copied;
}

void setToggle(char letter, int value) {
    for (const Toggle* t = toggle; t->letter != 0; t++) {
        if (t->letter == letter) {
            *t->flag = value;
            return;
        }
    }
    // Toggles set earlier in the same word keep their new values when a later letter ends here.
    errorReport(0, "Unknown toggle `%c'", letter);
}

// Reads the number of an option word; s points at the option letter, which the messages quote
// together with the rest of the word.
int readOptionNumber(const char* s) {
    const char* p = s + 1;
    // At least one digit must follow the letter, so a sign is refused too. The cast keeps a
    // negative char out of isdigit, where it would be undefined.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        errorReport(0, "Missing integer in option setting \"%s\"", s);
    const int largest = model::maxInt;   // the option's value is an Int of this build
    int n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        int d = *p - '0';
        // Tests whether n * 10 + d would pass the limit without computing it. If largest were
        // 32767, n = 3276 with d = 7 compares against 3276 and passes, while d = 8 compares
        // against 3275 and is refused.
        if (n > (largest - d) / 10) errorReport(0, "Option setting \"%s\" is too large", s);
        n = n * 10 + d;
    }
    // The suffix multiplies by 1000, not 1024: "h250k" gives 250000. Only one is taken, so
    // "h250kk" fails at the check for trailing characters.
    if (*p == 'K' || *p == 'k') {
        if (n > largest / 1000) errorReport(0, "Option setting \"%s\" is too large", s);
        n *= 1000;
        p++;
    }
    if (*p != '\0') errorReport(0, "Unwanted characters after option setting \"%s\"", s);
    return n;
}

// False means only that the word has no leading sign; a bad option ends in errorReport instead.
// Toggles may precede a valued option in one word: "+tsh100000" turns on t and s, then reads
// 100000 as the heap size. A sign alone changes nothing and still returns true.
bool applyOption(const char* word) {
    int value;
    if (word[0] == '-') value = 0;
    else if (word[0] == '+') value = 1;
    else return false;

    for (const char* s = word + 1; *s != '\0'; s++) {
        switch (*s) {
            case 'h':
                // Tested before the number is read, so once the heap exists even its present size
                // is refused.
                if (heapExists()) errorReport(0, "Cannot change heap size");
                heapSize = readOptionNumber(s);
                // Out-of-range sizes are moved to the nearest bound without a message.
                if (heapSize < model::minHeapSize) heapSize = model::minHeapSize;
                if (heapSize > model::maxHeapSize) heapSize = model::maxHeapSize;
                return true;
            case 'p':
                // An option with no text keeps the current prompt, so "-p" alone cannot clear it;
                // r follows the same rule.
                if (s[1] != '\0') setStringOption(prompt, s + 1);
                return true;
            case 'r':
                if (s[1] != '\0') setStringOption(repeatStr, s + 1);
                return true;
            case 'P':
                // Unlike p and r, P and E accept an empty text, which stores null. For P this
                // makes findPathname skip the search path.
                setStringOption(koluPath, s + 1);
                return true;
            case 'E':
                setStringOption(koluEdit, s + 1);
                return true;
            default:
                setToggle(*s, value);
                break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- help texts

void printToggles(int value) {
    // Delays the sign until a toggle matches, so an empty group prints nothing. With the initial
    // values, 1 prints "+fewui " and 0 prints "-stgl.ko ". A flag holding anything but 0 or 1
    // would show in neither group.
    bool any = false;
    for (const Toggle* t = toggle; t->letter != 0; t++) {
        if (*t->flag != value) continue;
        if (!any) TextWinPrintf("%c", value ? '+' : '-');
        any = true;
        TextWinPrintf("%c", t->letter);
    }
    if (any) TextWinPrintf(" ");
}

void printOptionHelp() {
    TextWinPrintf("TOGGLES: groups begin with +/- to turn options on/off resp.\n");
    for (const Toggle* t = toggle; t->letter != 0; t++)
        TextWinPrintf("%-5c%s\n", t->letter, t->description);
    TextWinPrintf("\nOTHER OPTIONS: (leading + or - makes no difference)\n");
    TextWinPrintf("%-5s%s\n", "hnum", "Set heap size (cannot be changed within Kolu)");
    TextWinPrintf("%-5s%s\n", "pstr", "Set prompt string to str");
    TextWinPrintf("%-5s%s\n", "rstr", "Set repeat last expression string to str");
    TextWinPrintf("%-5s%s\n", "Pstr", "Set search path for script files to str");
    TextWinPrintf("%-5s%s\n", "Estr", "Use editor setting given by str");
    // From here on the settings are printed with the letters that applyOption reads, toggles that
    // are on before those that are off.
    TextWinPrintf("\nCurrent settings: ");
    printToggles(1);
    printToggles(0);
    TextWinPrintf("-h%d", heapSize);
    TextWinPrintf(" -p");
    printString(prompt);
    TextWinPrintf(" -r");
    printString(repeatStr);
    TextWinPrintf("\nSearch path     : -P");
    printString(koluPath);
    TextWinPrintf("\nEditor setting  : -E");
    printString(koluEdit);
    TextWinPrintf("\n");
}

// Not derived from commandTable, so a command added or renamed there needs its line changed here
// as well.
static const char* const commandHelp[] = {
    "LIST OF COMMANDS:  Any command may be abbreviated to :c where",
    "c is the first character in the full name.",
    "",
    ":load <filenames>   load scripts from specified files",
    ":load               clear all files except prelude",
    ":also <filenames>   read additional script files",
    ":reload             repeat last load command",
    ":project <filename> use project file",
    ":edit <filename>    edit file",
    ":edit               edit last file",
    "<expr>              evaluate expression",
    ":type <expr>        print type of expression",
    ":?                  display this list of commands",
    ":set <options>      set command line options",
    ":set                help on command line options",
    ":names [pat]        list names currently in scope",
    ":info <names>       describe named objects",
    ":find <name>        edit file containing definition of name",
    ":!command           shell escape",
    ":cd dir             change directory",
    ":gc                 force garbage collection",
    ":quit               exit Kolu interpreter",
};

void printCommandHelp() {
    for (const char* line : commandHelp) TextWinPrintf("%s\n", line);
}

void helpHint() { TextWinPrintf("Type :? for help\n"); }

void badCommand() {
    TextWinPrintf("Command not recognised.  ");
    helpHint();
}

// ---------------------------------------------------------------- commands

const CommandEntry commandTable[] = {
    {":?", CMD_HELP},     {":cd", CMD_CD},         {":also", CMD_ALSO},   {":type", CMD_TYPE},
    {":!", CMD_SHELL},    {":load", CMD_LOAD},     {":reload", CMD_RELOAD}, {":gc", CMD_GC},
    {":edit", CMD_EDIT},  {":quit", CMD_QUIT},     {":set", CMD_SET},     {":find", CMD_FIND},
    {":names", CMD_NAMES}, {":info", CMD_INFO},    {":project", CMD_PROJECT},
    {"", CMD_EVAL},       {nullptr, 0},
};
