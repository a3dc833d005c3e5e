// Where the program lies and the current directory: the platform's answers.
#pragma once

#include <string>

// The folder that holds the bundled Prelude.hs, found relative to the running executable
// (beside it in lib/, or in ../share/kolu/ once installed); empty when there is none.
std::string bundledLibraryDirectory(const char* programPath);

bool changeWorkingDirectory(const char* dir);
