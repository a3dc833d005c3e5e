// The settings file on Windows: the profile functions as the settings rules' store, and the routines over it.
#include "winui/settings.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/executable.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"
#include "toplevel/settingsFile.h"
#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"

const char* settingsFileName = "Kolu.ini";

namespace {

// ------------------------------------------------ the profile functions as a store

// A value no settings file holds: what a read answers for an absent key.
constexpr char absent[] = "\x01\x02";

class InitialisationFile : public ProfileStore {
public:
    explicit InitialisationFile(const char* file) : file(file) {}

    // Reads into a buffer that grows until the value fits, so that no value is ever cut.
    bool read(const char* section, const char* key, std::string& value) override {
        std::vector<char> room(512);
        for (;;) {
            DWORD n = GetPrivateProfileStringA(section, key, absent, room.data(), DWORD(room.size()), file);
            if (n + 2 < room.size()) {
                value.assign(room.data(), n);
                return value != absent;
            }
            room.resize(room.size() * 2);
        }
    }
    bool write(const char* section, const char* key, const char* value) override {
        if (WritePrivateProfileStringA(section, key, value, file)) return true;
        std::string old;
        return value == nullptr && !read(section, key, old);   // nothing to remove is no failure
    }
    void flush() override { WritePrivateProfileStringA(nullptr, nullptr, nullptr, file); }

private:
    const char* file;
};

void informationBox(const char* text) {
    messageBoxRoutine(hWndMain, text, appName, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// ------------------------------------------------ reading and writing

void readIniOptions() {
    InitialisationFile store(settingsFileName);
    SettingsReading reading;
    reading.heapExists = heapExists();
    reading.screenRows = &screenRows;
    reading.screenColumns = &screenColumns;
    reading.libraryFolder = bundledLibraryDirectory(nullptr);
    reading.notice = informationBox;
    readSettings(store, reading);
}

void writeIniOptions() {
    InitialisationFile store(settingsFileName);
    if (writeSettings(store, screenRows, screenColumns)) return;
    std::string text = std::string("The settings could not be saved in ") + settingsFileName;
    messageBoxRoutine(hWndMain, text.c_str(), appName, MB_OK | MB_ICONWARNING);
}
