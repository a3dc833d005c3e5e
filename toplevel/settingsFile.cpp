// The settings file's rules: reading the keys into the settings and writing them back.
#include "toplevel/settingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "runtime/config.h"
#include "runtime/storage.h"
#include "toplevel/options.h"

// ------------------------------------------------ values

bool decimalInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    // Skips one optional sign; a sign with nothing after it is refused on the next line.
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Allows one more than INT_MAX because the sign is not applied yet: "-2147483648" needs
        // the magnitude 2147483648. Without the minus, the range check after the loop refuses it.
        // Stopping here also keeps a long run of digits from overflowing n.
        if (n > (long long)INT_MAX + 1) return false;
    }
    if (text[0] == '-') n = -n;
    if (n < INT_MIN || n > INT_MAX) return false;
    value = int(n);
    return true;
}

namespace {

// A number from the file, or fallback when the key is absent or holds no decimal int.
int readNumber(ProfileStore& store, const char* section, const char* key, int fallback) {
    std::string text;
    int value = 0;
    // A malformed number such as "12x" counts as an absent key and gives the fallback without a
    // message.
    if (store.read(section, key, text) && decimalInt(text, value)) return value;
    return fallback;
}

// A string setting from the file, or fallback when the key is absent.
std::string readText(ProfileStore& store, const char* section, const char* key, const char* fallback) {
    std::string text;
    // A key that is present but empty keeps its empty text; the fallback is for an absent key
    // only.
    if (!store.read(section, key, text)) text = fallback;
    return text;
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void tell(const SettingsReading& reading, const char* text) {
    if (reading.notice != nullptr) reading.notice(text);
}

// The console's size: taken while the console has none, otherwise a change waits for the next run.
void readScreenSize(ProfileStore& store, const SettingsReading& reading, const char* key, int* setting,
                    int fallback, int low, int high, const char* laterText) {
    int value = clamp(readNumber(store, "Screen", key, fallback), low, high);
    // A null setting means the caller has no console size to fill in, so the value is dropped.
    if (setting == nullptr) return;
    // Zero stands for a size not yet chosen. With 25 rows in use and 40 in the file, the setting
    // stays 25 and the notice is given.
    if (*setting != 0 && *setting != value)
        tell(reading, laterText);
    else
        *setting = value;
}

}  // namespace

// ------------------------------------------------ reading

void readSettings(ProfileStore& store, const SettingsReading& reading) {
    // An empty Path in the file therefore clears koluPath to null, while a missing one gives the
    // library folder.
    std::string path = readText(store, "Kolu", "Path", reading.libraryFolder.c_str());
    setStringOption(koluPath, path.c_str());
    std::string editor = readText(store, "Kolu", "Edit", "c:\\windows\\notepad.exe");
    setStringOption(koluEdit, editor.c_str());

    std::string promptText = readText(store, "Options", "Prompt", "? ");
    // Keeps typed input apart from the prompt: ">" becomes "> ". An empty prompt is left empty,
    // which setStringOption stores as null.
    if (!promptText.empty() && promptText.back() != ' ') promptText += ' ';
    setStringOption(prompt, promptText.c_str());
    // An empty repeat string would leave nothing that stands for the last expression: as on
    // the command line, it keeps the current one.
    std::string repeat = readText(store, "Options", "RepeatStr", "$$");
    if (!repeat.empty()) setStringOption(repeatStr, repeat.c_str());

    for (const Toggle* t = toggle; t->letter != 0; ++t) {
        // The toggle's letter is the key. An absent or malformed value keeps the current flag, and
        // any nonzero number becomes 1, since printToggles compares flags with exactly 0 and 1.
        char key[2] = {t->letter, '\0'};
        *t->flag = readNumber(store, "Options", key, *t->flag) != 0 ? 1 : 0;
    }

    // Only the upper bound is applied here. A size that is too small must pass through unchanged
    // so that the test below can report it.
    int size = clamp(readNumber(store, "Heap", "Size", model::defaultHeapSize), INT_MIN, model::maxHeapSize);
    if (reading.heapExists) {
        // The heap in use keeps its size, and heapSize stays as it is; the notice appears only if
        // the file, after the upper bound, asks for a different one.
        if (size != heapSize) tell(reading, "To change Heap size \n run Kolu again");
    } else if (size < model::minHeapSize) {
        char text[80];
        std::snprintf(text, sizeof text, "Heap size in Kolu.Ini too small. Using %d bytes", model::defaultHeapSize);
        tell(reading, text);
        // Falls back to the default, whereas applyOption raises a small size to the minimum.
        heapSize = model::defaultHeapSize;
    } else {
        heapSize = size;
    }

    readScreenSize(store, reading, "Rows", reading.screenRows, 25, minScreenRows, maxScreenRows,
                   "To change number of screen rows run Kolu again");
    readScreenSize(store, reading, "Columns", reading.screenColumns, 80, minScreenColumns, maxScreenColumns,
                   "To change number of screen columns run Kolu again");
}

// ------------------------------------------------ writing

bool writeSettings(ProfileStore& store, int screenRows, int screenColumns) {
    // A failed write does not stop the later ones; the result is false if at least one failed.
    bool written = true;
    auto put = [&](const char* section, const char* key, const char* value) {
        if (!store.write(section, key, value)) written = false;
    };
    auto putNumber = [&](const char* section, const char* key, int value) {
        // Room for the longest int, "-2147483648", which takes 12 characters with its terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        put(section, key, text);
    };
    // The string settings can be null here, because setStringOption stores null for an empty text,
    // so the store's write has to accept a null value.
    put("Kolu", "Path", koluPath);
    put("Kolu", "Edit", koluEdit);
    put("Options", "Prompt", prompt);
    put("Options", "RepeatStr", repeatStr);
    // Sections and keys must match those in readSettings, or a saved setting would be read back as
    // its fallback.
    for (const Toggle* t = toggle; t->letter != 0; ++t) {
        char key[2] = {t->letter, '\0'};
        putNumber("Options", key, *t->flag);
    }
    putNumber("Heap", "Size", heapSize);
    putNumber("Screen", "Rows", screenRows);
    putNumber("Screen", "Columns", screenColumns);
    store.flush();
    return written;
}
