// The code store: the instruction set, the store itself, the assembler and constructor tables.
#pragma once

#include "runtime/config.h"
#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- instructions

enum Opcode {
    OP_LOAD = 0,
    OP_CELL = 1,
    OP_CHAR = 2,
    OP_INT = 3,
    OP_FLOAT = 4,
    OP_STRING = 5,
    OP_MAKE_APPLICATION = 6,
    OP_UPDATE = 7,
    OP_UPDATE_WITH_APPLICATION = 8,
    OP_EVAL = 9,
    OP_RETURN = 10,
    OP_TEST = 11,
    OP_GOTO = 12,
    OP_SET_STACK = 13,
    OP_ROOT = 14,
    OP_SLIDE = 15,
    OP_STRICT_APPLICATION = 16,
    OP_TABLE = 17,
    OP_LOAD_AND_EVAL = 18,
    OP_UPDATE_ROOT_WITH_APPLICATION = 19,
    OP_UPDATE_ROOT = 20,
    OP_FAIL = 21,
    OP_ALLOCATE = 22,
};
constexpr int lastOpcode = OP_ALLOCATE;

// ---------------------------------------------------------------- labels
// Label 0 is the shared failure instruction; fresh labels count up from 1 within a sequence.
// The negative codes are continuations, never written into an instruction.
using Label = int;
constexpr Label LABEL_SHARED_FAIL = 0;
constexpr Label LABEL_NO_FAILURE = -1;
constexpr Label LABEL_FALL_THROUGH = -2;
constexpr Label LABEL_UPDATE_ROOT = -3;
constexpr Label LABEL_RETURN = -4;
constexpr int numLabels = 100;
constexpr int numOffsetSlots = 1024;

// ---------------------------------------------------------------- the store
// One word of the store: a Cell, an int, a Text, a label, an address or float bits.
using CodeWord = Cell;
extern CodeWord* codeStore;     // model::codeSize words, allocated at install
extern int codeMark;            // next free word
extern int sharedFail;          // address of the shared OP_FAIL

int getMem(int n);              // reserve n words at the mark; 0 gives the current address
void nextInstr(int a);          // drop the words from a on

// ---------------------------------------------------------------- assembler state
extern int codeStart;           // first word of the sequence being assembled
extern int lastInstr;           // opcode address of the last instruction appended
extern int stackDepth;          // cells pushed above the redex root at this point
extern int offsetSlot[numOffsetSlots];
extern int labelAddr[numLabels];
extern int nextLabel;

void beginCode();
Label newLabel(Label l);
void placeLabel(Label l);       // the label stands for the current address
void fixAddrs();

void emitInstr0(int op);
void emitInstrInt(int op, int n);
void emitInstrFloat(int op, float x);
void emitInstrCell(int op, Cell c);
void emitInstrText(int op, Text t);
void emitInstrLabel(int op, Label l);
void emitInstrCellLabel(int op, Cell c, Label l);

void emitEval();
void emitSlide(int n);
void emitMakeApplication(int n);
void emitUpdate(int k);
void emitRootUpdate();
void emitTest(Cell c, Label l);
void emitContinuation(Label k);

// The words an instruction takes, from its opcode (OP_TABLE counts its entries).
int instrSize(int addr);

// ---------------------------------------------------------------- constructor tables
void addCfunTable(Tycon t);
Name succCfun(Name c);
Name nextCfun(Name c1, Name c2);
Name cfunByNum(Name c, int i);

// ---------------------------------------------------------------- control

// The code store's share of the machine's control routine (machine, toplevel/broadcast.h):
// install allocates the store and the shared failure; reset closes an abandoned sequence.
void codeStorage(int what);
