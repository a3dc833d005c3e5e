// The native-stack depth guard: where the limit lies and the error past it.
#include "runtime/nativeStack.h"

#include <cstddef>

#include "platform/machine.h"

char* nativeStackLimit = nullptr;

// Room kept below the limit for reporting the error (printing, formatting and unwinding
// run on the same stack); a small stack keeps a quarter of itself.
constexpr std::size_t stackMargin = 256 * 1024;

bool setNativeStackLimit() {
    char* low = nullptr;
    std::size_t size = 0;
    if (!nativeStackExtent(&low, &size)) return false;
    std::size_t margin = size / 4 < stackMargin ? size / 4 : stackMargin;
    nativeStackLimit = low + margin;
    return true;
}

void nativeStackOverflow() { stackOverflow(); }
