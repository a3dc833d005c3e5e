// The settings file's rules over a profile store: which keys, their defaults, checks and order.
#pragma once

#include <string>

// ---------------------------------------------------------------- the store
// The Windows front end keeps its settings in an initialisation file; the rules below speak to
// it through this interface, so that they run (and are tested) on any platform.

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The value of key in section (whole, however long); false when the key is absent.
    virtual bool read(const char* section, const char* key, std::string& value) = 0;
    // Writes value under key; a null value removes the key. False when the write failed
    // (removing a key that is not there is no failure).
    virtual bool write(const char* section, const char* key, const char* value) = 0;
    // Asks for the cached copy to be written out; systems answer this differently, so the
    // result is not a verdict on the keys.
    virtual void flush() = 0;
};

// ---------------------------------------------------------------- reading and writing

// What reading needs besides the store: the state it may not change and where notices go.
struct SettingsReading {
    bool heapExists = false;              // the heap's size is then fixed for this run
    int* screenRows = nullptr;            // 0 until the console has a size
    int* screenColumns = nullptr;
    std::string libraryFolder;            // the search path when the file names none
    void (*notice)(const char* text) = nullptr;   // an information message for the user
};

// The console's limits: a size outside them makes no usable console.
constexpr int minScreenRows = 5, maxScreenRows = 200;
constexpr int minScreenColumns = 40, maxScreenColumns = 250;

// Reads every setting in the file's order, keeping what must not change in this run.
void readSettings(ProfileStore& store, const SettingsReading& reading);
// Writes every setting (a null string setting removes its key), then flushes; false when
// any key's write failed.
bool writeSettings(ProfileStore& store, int screenRows, int screenColumns);

// The number a profile value holds, or false when it is not a decimal int.
bool decimalInt(const std::string& text, int& value);
