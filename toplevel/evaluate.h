// Evaluation of the expression typed at the prompt and the information commands.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// An evaluation has started output that endOutputLine must finish.
extern bool outputPending;

// Ends the output of an evaluation: a newline when the value's output is open and, with
// toggle s, the statistics line. Does nothing when no evaluation output is open.
void endOutputLine();
void forgetOutputLine();   // a jump back to the command loop drops any pending output state

void evaluateLine();        // an expression line
void typeCommand();         // :type
void listMatchingNames();   // :names
void infoCommand();         // :info

// What the text t names: a type constructor, a class and a name, each that exists, in that order.
void describeEntity(Text t);
// One line "instance context => head".
void printInstance(Inst i);
