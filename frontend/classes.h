// Classes and instances: their declarations and checks, member lists, class levels, overlap, and the instances the system adds by itself.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// A positional member list holds at position k - 1 the definition (variable, alternatives)
// of member k, or NIL where the member is not defined; it is only as long as its last
// definition needs. Class defaults and instance bodies both take this shape.

// ------------------------------------------------ classes

// Checks a class's head, resolves its superclasses and member signatures (before kind inference).
void checkClassHead(Class c);
// Resolves and quantifies one member signature (line, (variables, type)) over the head's variables.
void checkMemberSig(Class c, List vars, Cell sig);
// Makes the names that implement a class: selectors, members, dictionary constructor, defaults.
void checkClassMembers(Class c);
Name newMember(int line, int k, Cell v, Type type);
Name newSuperSel(Class c, int i);
Name newDefaultDictName(Class c);
// format (holding one %s) applied to the class's name, interned.
Text makeClassText(const char* format, Class c);
// The level of a class in the hierarchy (0 for a record label); refuses cycles.
int classLevel(Cell c);

// ------------------------------------------------ member definitions

// The bindings bs as a positional member list of class c; where names the declaration kind.
List memberBindings(const char* where, Class c, List bs);
// k for member k of c, 0 for a class's one-slot member, -1 when c has no member with text t.
int memberNumber(Class c, Text t);
List putMemberBinding(int position, Cell definition, List list);

// ------------------------------------------------ instances

// Resolves an instance's head and context, places it in its class's list and lists its members.
void checkInstDefn(Inst i);
// Kind-checks an instance's head and context over n fresh variables and records their kinds.
void instKinds(Inst i, int n);
// Puts i in its class's list, refusing heads that overlap one already there.
void checkOverlap(Inst i);
// True when a's head is an instance of b's head.
bool instMoreSpecific(Inst a, Inst b);
// A new dictionary name for instance i.
Name instDictName(Inst i);

// ------------------------------------------------ added instances

// Adds the instance Eval (t a0 .. a(n-1)) with context ctx at the end of Eval's list; returns that list.
List addEvalInst(int line, Tycon t, int arity, List ctx);
// The instances of the record-row classes for one label, made when the type checker needs them.
Inst addRecShowInst(Class c, Ext l);
Inst addRecEqInst(Class c, Ext l);
