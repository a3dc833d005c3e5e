// The primitives of control (choice, failure, conditional, selection, strictness, tracing) and of enumeration types.
#pragma once

// Each routine follows the primitive calling convention: it receives the stack index of the
// redex's root, its arguments above it, the last argument lowest.

// ---------------------------------------------------------------- control

void primFatbar(int b);   // _FATBAR first second: second when first fails by a match failure
void primFail(int b);     // fail, gcBhole, error, eltUndef, outBounds: the frame fails
void primIf(int b);
void primSel(int b);
void primStrict(int b);
void primSeq(int b);
void primTrace(int b);

// ---------------------------------------------------------------- enumerations

void primConCmp(int b);
void primEnRange(int b);
void primEnIndex(int b);
void primEnInRng(int b);
void primEnToEn(int b);
void primEnFrEn(int b);
void primEnFrom(int b);
void primEnFrTo(int b);
void primEnFrTh(int b);
