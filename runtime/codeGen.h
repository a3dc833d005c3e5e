// The code generator: supercombinator bodies and prompt expressions to instructions, constructor wrappers, record functions.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// Generates the body e of the supercombinator n of arity A; with n NIL, code that builds
// e's graph and returns. Returns the code address.
int codeGen(Name n, int arity, Cell e);

// Constructor c's run-time definition; strictFields are ascending 1-based positions.
void implementCfun(Name c, List strictFields);

// A new dictionary constant whose value is the record show (equality) primitive applied to
// the label's text; both also look up the record-row helpers below.
Name implementRecShw(Text l);
Name implementRecEq(Text l);
extern Name nameInsFld, nameShowRecRow, nameEqRecRow;
