// Instances the system adds by itself, and the kinds and dictionary names of instances.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// Adds the instance Eval (t a0 .. a(n-1)) with context ctx at the end of Eval's list; returns that list.
List addEvalInst(int line, Tycon t, int arity, List ctx);
// Kind-checks an instance's head and context over n fresh variables and records their kinds.
void instKinds(Inst i, int n);
// A new dictionary name for instance i.
Name instDictName(Inst i);
// The instances of the record-row classes for one label, made when the type checker needs them.
Inst addRecShowInst(Class c, Ext l);
Inst addRecEqInst(Class c, Ext l);
