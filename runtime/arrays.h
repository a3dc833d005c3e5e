// The primitives of immutable arrays, of the I/O monad's references and of lazy state threads with their variables and arrays.
#pragma once

// Each routine follows the primitive calling convention: it receives the stack index of the
// redex's root, its arguments above it, the last argument lowest. Arguments below are named
// first to last.
//
// An array is the pair (TAG_ARRAY, chain): the chain's first cell holds the bounds, each
// further cell one element, in offset order. A reference is (TAG_MUTABLE_VAR, value). The
// index arithmetic is the prelude's: the builders get a function from an index to its offset.

// ---------------------------------------------------------------- arrays

void primArray(int b);        // associations, bounds, f: a new array
void primUpdate(int b);       // associations, array, f: a copy with the listed elements replaced
void primAccum(int b);        // associations, array, g, f: listed elements e become g e v
void primAccumArray(int b);   // associations, bounds, initial, g, f
void primAmap(int b);         // g, array: every element e becomes g e
void primSubscript(int b);    // index, array, i: the element at offset index bounds i
void primBounds(int b);       // array
void primElems(int b);        // array: its elements in offset order

// ---------------------------------------------------------------- references (I/O actions)

void primNewRef(int b);   // value, fail, succeed
void primGetRef(int b);   // reference, fail, succeed
void primSetRef(int b);   // reference, value, fail, succeed
void primEqRef(int b);    // reference, reference

// ---------------------------------------------------------------- state threads
// An action maps a state to the pair (result, next state); the state is only evaluated, to
// order the effects, never looked at.

void primRunST(int b);        // action: fst (action ())
void primSTReturn(int b);     // x: (,) x
void primSTBind(int b);       // m, k, s: k (fst r) (snd r) with r = m s
void primSTInter(int b);      // m, s: (fst (m s), s)
void primSTNew(int b);        // value, s
void primSTAssign(int b);     // variable, value, s
void primSTDeref(int b);      // variable, s
void primSTMutVarEq(int b);   // variable, variable
void primSTNewArr(int b);     // f, bounds, initial, s
void primSTReadArr(int b);    // index, array, i, s
void primSTWriteArr(int b);   // index, array, i, value, s
void primSTFreeze(int b);     // array, s
void primSTArrEq(int b);      // array, array
