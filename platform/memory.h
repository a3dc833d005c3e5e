// How much memory the machine has and how much of it this process can still be given.
#pragma once

#include <cstddef>

// The machine's physical memory in bytes; 0 when the platform cannot tell.
std::size_t physicalMemory();

// The bytes this process can still be given at once: the physical memory not in use,
// capped by the process's own limits (its address space, its data segment). The largest
// size_t when nothing is known to limit it.
std::size_t obtainableMemory();
