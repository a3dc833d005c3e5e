// A stand-in editor for the GUI tests: appends its arguments, one line, to the file KOLU_EDITOR_RECORD names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const char* record = std::getenv("KOLU_EDITOR_RECORD");
    if (record == nullptr) return 1;
    std::FILE* f = std::fopen(record, "a");
    if (f == nullptr) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s%s", i > 1 ? " " : "", argv[i]);
    std::fprintf(f, "\n");
    return std::fclose(f) == 0 ? 0 : 1;
}
