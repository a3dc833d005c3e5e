// The evaluator: reduction to weak head normal form, the code interpreter and the failure catch.
#pragma once

#include <cstdint>

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- results of eval and unwind

extern Cell whnfHead;          // the head reached
extern int whnfArgs;           // its arguments on the stack above the base, the first on top
extern Int whnfInt;            // the value, when the head is an Int
extern float whnfFloat;        // the value, when the head is a Float

extern std::uint64_t numReductions;   // primitive calls and code runs since last zeroed

// ---------------------------------------------------------------- evaluation

// Reduces e to weak head normal form; its arguments are left on the stack.
void eval(Cell e);
// Takes e apart as it stands, without reducing (string literals are expanded).
void unwind(Cell e);
// Runs the code at address with frame base b until a return, a root update or a failure.
void runCode(int address, int b);
// Runs the prompt expression's code (inputCode), leaving its graph on top of the stack.
void graphForExp();

// ---------------------------------------------------------------- failures

extern Cell failedGraph;       // the graph reported by the last failure

// eval(e) under a new catch: NIL when it ends normally, else the failing graph.
Cell evalWithNoError(Cell e);
// Reports the failure of the frame whose root is in slot b; does not return.
[[noreturn]] void evalFails(int b);

// ---------------------------------------------------------------- primitives' results
// A routine of arity A > 0 overwrites its root in slot b; one of arity 0 pushes its value.

// The root becomes an indirection to the result.
inline void updateRoot(int b, Cell result) {
    Cell root = stackAt(b);
    fst(root) = TAG_INDIRECT;
    snd(root) = result;
}
// The root becomes the application f a, which the evaluator goes on reducing.
inline void updateRootApplication(int b, Cell f, Cell a) {
    Cell root = stackAt(b);
    fst(root) = f;
    snd(root) = a;
}
// The k-th argument of the frame at b, counting from the last (1) to the first (A).
inline Cell& primArg(int b, int k) { return stackAt(b + k); }

// The machine's control routine is machine (toplevel/broadcast.h).
