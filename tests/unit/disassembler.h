// A test-only listing of the code store: one sequence, one instruction per line.
#pragma once

#include <string>

// The sequence that starts at address, up to its last instruction: the first one that does not
// fall through (a return, a root update, a jump or the failure) with no label target beyond it.
// Each instruction is one line such as "OP_LOAD 2", "OP_CELL g" (names by their text) or
// "OP_TEST True L1"; a label target within the sequence is a line "L1:" before its instruction,
// numbered in order of address; a jump to the shared failure shows "FAIL".
std::string disassemble(int address);
