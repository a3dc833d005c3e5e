// A plain reader of command lines, serving the command loop until the script reader reads them.
//
// A line is matched by the rule of the command table: a colon and a command's full name, or one
// letter equal to an entry's second character (the first entry in table order wins); "!" and
// ":!" are the shell escape; an empty line is nothing; anything else is an expression.
#include "toplevel/commandReader.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

char line[256];        // the current command line
std::size_t pos = 0;   // the next character of it to read
char word[256];        // the word handed out by readFilename and readLine

bool blank(char c) { return c == ' ' || c == '\t'; }
void skipBlanks() { while (blank(line[pos])) pos++; }

// Reads one line of the console into line; false at the end of the input.
bool readConsoleLine() {
    if (prompt != nullptr && prompt[0] != '\0') TextWinPrintf("%s", prompt);
    consoleFlush(stdout);
    std::size_t n = 0;
    for (;;) {
        int c = WinGetc(hWndText, stdin);
        if (c == EOF) {
            if (n == 0) return false;
            break;
        }
        if (c == '\n') break;
        if (n + 1 < sizeof line) line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    pos = 0;
    return true;
}

}  // namespace

int readCommand(const CommandEntry* table, char start, char sys) {
    if (!readConsoleLine()) return CMD_QUIT;   // the end of the input leaves Kolu
    skipBlanks();
    if (line[pos] == '\0') return CMD_EMPTY;
    if (line[pos] == sys) {
        pos++;
        return CMD_SHELL;
    }
    if (line[pos] != start) return CMD_EVAL;
    if (line[pos + 1] == sys) {
        pos += 2;
        return CMD_SHELL;
    }

    // The command word runs from the start character to the first blank.
    std::size_t end = pos;
    while (line[end] != '\0' && !blank(line[end])) end++;
    std::size_t len = end - pos;
    const char* cmd = line + pos;
    pos = end;
    for (const CommandEntry* e = table; e->text != nullptr; e++) {
        std::size_t elen = std::strlen(e->text);
        if (elen < 2 || e->text[0] != start) continue;   // the expression entry never matches a command
        bool full = elen == len && std::strncmp(e->text, cmd, len) == 0;
        bool abbreviated = len == 2 && cmd[1] == e->text[1];
        if (full || abbreviated) return e->code;
    }
    return CMD_UNKNOWN;
}

char* readFilename() {
    skipBlanks();
    if (line[pos] == '\0') return nullptr;
    std::size_t n = 0;
    while (line[pos] != '\0' && !blank(line[pos])) word[n++] = line[pos++];
    word[n] = '\0';
    return word;
}

char* readLine() {
    skipBlanks();
    std::size_t n = 0;
    while (line[pos] != '\0') word[n++] = line[pos++];
    word[n] = '\0';
    return word;
}
