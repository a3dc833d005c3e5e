// Quoting of program arguments into one Windows command line (also built on Linux, for the tests).
#include <string>
#include <vector>

#include "platform/machine.h"

// Each word is quoted when it is empty or holds a blank, tab or double quote; inside quotes
// a double quote is escaped with a backslash and the backslashes before it (or before the
// closing quote) are doubled, which is how the C run time splits a command line again.
static void appendQuoted(std::string& line, const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += word;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        if (c == '"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

std::string windowsCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (std::size_t i = 0; i < words.size(); i++) {
        if (i > 0) line += ' ';
        appendQuoted(line, words[i]);
    }
    return line;
}
