// Machine-dependent services on files: the script search, full paths, file status and the editor launch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/machine.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"

// ------------------------------------------------ the script search

// The candidate being built. It is never cut: a candidate longer than the platform accepts
// names no file and is not tried, and a result that long is an error.
static std::string searchBuf;

static const char* const scriptExtensions[] = {"", ".hs", ".lhs"};

[[noreturn]] static void pathTooLong() {
    errorReport(0, "File name too long (more than %d characters)", static_cast<int>(pathLengthLimit));
}

// Tries the prefix in the buffer with name and each script suffix in turn; true, with the
// candidate left in the buffer, for the first that is a regular file.
static bool tryEndings(const char* name) {
    const std::size_t prefix = searchBuf.size();
    for (const char* suffix : scriptExtensions) {
        searchBuf.resize(prefix);
        searchBuf += name;
        searchBuf += suffix;
        if (searchBuf.size() <= pathLengthLimit && isRegularFile(searchBuf.c_str())) return true;
    }
    searchBuf.resize(prefix);
    return false;
}

char* findPathname(const char* along, const char* name) {
    searchBuf.clear();
    if (along != nullptr) {
        // The importing script's directory: along cut after its last slash or backslash.
        searchBuf = along;
        std::size_t slash = searchBuf.find_last_of("/\\");
        searchBuf.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    if (tryEndings(name)) return normalisePath(searchBuf.c_str());

    if (koluPath != nullptr && koluPath[0] != '\0') {
        // Each element from the left; an empty one stands for the current directory.
        for (const char* element = koluPath;;) {
            const char* end = std::strchr(element, ';');
            std::size_t length = end != nullptr ? static_cast<std::size_t>(end - element) : std::strlen(element);
            searchBuf.assign(element, length);
            if (length > 0) searchBuf += directorySeparator;
            if (tryEndings(name)) return normalisePath(searchBuf.c_str());
            if (end == nullptr) break;
            element = end + 1;
        }
    }

    searchBuf.clear();
    if (tryEndings(name)) return normalisePath(searchBuf.c_str());
    return normalisePath(name);   // found nowhere: the name itself, reading it reports the failure
}

// A path beyond the limit is refused before and after it is made full: cut, it could name
// another file that does exist.
char* normalisePath(const char* path) {
    static std::string buffer;
    if (std::strlen(path) > pathLengthLimit) pathTooLong();
    std::string full;   // path may be the buffer's own text
    if (!fullPath(path, full))
        errorReport(0, "Unable to find the current directory for file \"%s\"", path);
    if (full.size() > pathLengthLimit) pathTooLong();
    buffer = full;
    return buffer.data();
}

void fileStatus(const char* path, std::time_t* time, long* size) {
    // A missing file has time 0 and size 0, so a deleted script counts as changed.
    if (!fileTimeAndSize(path, time, size)) {
        *time = 0;
        *size = 0;
    }
}

// ------------------------------------------------ the editor

static char editorCommand[EDITOR_COMMAND_SIZE + 1];   // the last command started, for the record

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
    return length - 1 <= EDITOR_COMMAND_SIZE;
}

bool startEdit(int line, const char* file) {
    if (koluEdit == nullptr || koluEdit[0] == '\0') errorReport(0, "Kolu is not configured to use an editor");
    std::vector<std::string> words;
    if (!editorWords(koluEdit, file, line, words)) {
        if (words.empty()) errorReport(0, "Kolu is not configured to use an editor");
        errorReport(0, "Editor command too long (more than %d characters)", EDITOR_COMMAND_SIZE);
    }
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    std::snprintf(editorCommand, sizeof editorCommand, "%s", joined.c_str());
    consoleFlush(stdout);   // the views' collected output comes before anything the editor shows
    spawnDetached(words);   // the editor runs on its own; a failure to start it gives no message
    return false;
}
