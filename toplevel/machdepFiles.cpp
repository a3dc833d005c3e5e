// Machine-dependent services on files: the script search, full paths, file status and the editor launch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"

// ------------------------------------------------ the script search

static char searchBuf[PATH_BUFFER_SIZE + 1];   // the candidate being built
static int searchLen = 0;

static const char* const scriptExtensions[] = {"", ".hs", ".lhs"};

static void searchReset() {
    searchLen = 0;
    searchBuf[0] = '\0';
}

// Appends s to the candidate; characters that do not fit are dropped.
static void searchStr(const char* s) {
    while (*s != '\0' && searchLen < PATH_BUFFER_SIZE) searchBuf[searchLen++] = *s++;
    searchBuf[searchLen] = '\0';
}

static void searchChr(char c) {
    char s[2] = {c, '\0'};
    searchStr(s);
}

// Tries the prefix in the buffer with name and each script suffix in turn; true, with the
// candidate left in the buffer, for the first that is a regular file.
static bool tryEndings(const char* name) {
    const int prefix = searchLen;
    for (const char* suffix : scriptExtensions) {
        searchLen = prefix;
        searchBuf[prefix] = '\0';
        searchStr(name);
        searchStr(suffix);
        if (isRegularFile(searchBuf)) return true;
    }
    searchLen = prefix;
    searchBuf[prefix] = '\0';
    return false;
}

char* findPathname(const char* along, const char* name) {
    searchReset();
    if (along != nullptr) {
        // The importing script's directory: along cut after its last slash or backslash.
        searchStr(along);
        while (searchLen > 0 && searchBuf[searchLen - 1] != '/' && searchBuf[searchLen - 1] != '\\') searchLen--;
        searchBuf[searchLen] = '\0';
    }
    if (tryEndings(name)) return normalisePath(searchBuf);

    if (koluPath != nullptr && koluPath[0] != '\0') {
        // Each element from the left; an empty one stands for the current directory.
        for (const char* element = koluPath;;) {
            const char* end = std::strchr(element, ';');
            std::size_t length = end != nullptr ? static_cast<std::size_t>(end - element) : std::strlen(element);
            searchReset();
            if (length > 0) {
                std::string directory(element, length);
                searchStr(directory.c_str());
                searchChr(directorySeparator);
            }
            if (tryEndings(name)) return normalisePath(searchBuf);
            if (end == nullptr) break;
            element = end + 1;
        }
    }

    searchReset();
    if (tryEndings(name)) return normalisePath(searchBuf);
    searchStr(name);   // found nowhere: the name itself, reading it reports the failure
    return normalisePath(searchBuf);
}

char* normalisePath(const char* path) {
    static char buffer[PATH_BUFFER_SIZE + 1];
    std::string full = fullPath(path);
    std::size_t n = full.size() < PATH_BUFFER_SIZE ? full.size() : PATH_BUFFER_SIZE;
    std::memcpy(buffer, full.data(), n);
    buffer[n] = '\0';
    return buffer;
}

void fileStatus(const char* path, std::time_t* time, long* size) {
    // A missing file has time 0 and size 0, so a deleted script counts as changed.
    if (!fileTimeAndSize(path, time, size)) {
        *time = 0;
        *size = 0;
    }
}

// ------------------------------------------------ the editor

static char editorCommand[PATH_BUFFER_SIZE + 1];   // the last command started, for the record

// The words of a setting: blanks separate them, double quotes group blanks into a word and
// are removed (so a quoted program path with blanks is one word).
static std::vector<std::string> splitWords(const char* setting) {
    std::vector<std::string> words;
    const char* p = setting;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (*p == '\0') break;
        std::string word;
        bool quoted = false;
        for (; *p != '\0' && (quoted || (*p != ' ' && *p != '\t')); p++) {
            if (*p == '"') quoted = !quoted;
            else word += *p;
        }
        words.push_back(word);
    }
    return words;
}

// Substitutes into one template word: "%d" the line, "%s" the file, "%%" a percent sign;
// a percent sign before any other character is dropped and the character kept.
static std::string substitute(const std::string& word, const char* file, int line, bool& placed) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); i++) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        if (++i >= word.size()) break;
        switch (word[i]) {
            case 'd': out += std::to_string(line); break;
            case 's': out += file; placed = true; break;
            default: out += word[i]; break;
        }
    }
    return out;
}

bool editorWords(const char* setting, const char* file, int line, std::vector<std::string>& words) {
    words = splitWords(setting != nullptr ? setting : "");
    if (words.empty()) return false;
    bool haveFile = file != nullptr && file[0] != '\0';
    bool placed = false;
    if (haveFile && line != 0 && words.size() > 1) {
        std::vector<std::string> substituted{words[0]};
        for (std::size_t i = 1; i < words.size(); i++) {
            std::string w = substitute(words[i], file, line, placed);
            if (!w.empty() || words[i].empty()) substituted.push_back(w);   // a lone "%" leaves no word
        }
        words.swap(substituted);
    }
    if (!placed) words.resize(1);   // the template is used only when it placed the file
    if (haveFile && !placed) words.push_back(file);

    std::size_t length = 0;
    for (const std::string& w : words) length += w.size() + 1;
    return length - 1 <= PATH_BUFFER_SIZE;
}

bool startEdit(int line, const char* file) {
    if (koluEdit == nullptr || koluEdit[0] == '\0') errorReport(0, "Kolu is not configured to use an editor");
    std::vector<std::string> words;
    if (!editorWords(koluEdit, file, line, words)) {
        if (words.empty()) errorReport(0, "Kolu is not configured to use an editor");
        errorReport(0, "Editor command too long (more than %d characters)", PATH_BUFFER_SIZE);
    }
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    std::snprintf(editorCommand, sizeof editorCommand, "%s", joined.c_str());
    spawnDetached(words);   // the editor runs on its own; a failure to start it gives no message
    return false;
}
