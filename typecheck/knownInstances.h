// Members of context-free instances known at compile time, and literals converted at a known type.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// Records which members of instance in, just type-checked, are bound straight to a top-level
// name (`(+) = primPlusInt`). Only a context-free instance of a class whose dictionary has
// more than one slot keeps such a list: its dictionary is a constant, so selecting a member
// from it gives the same value every time.
void noteKnownMembers(Inst in);

// Starts (a dictionary name) or ends (NIL) the watch over the compilation of one dictionary:
// a member function of it that lifting makes a global of no free variables becomes known too.
void watchDictionary(Name d);
// Called by lifting on every lifted application: notes the known members when the term is
// the watched dictionary's constructor applied to all of its slots.
void noteDictionaryFill(Cell term);

// The translation of member m applied to dictionary dict when dict is a context-free
// instance's dictionary whose member m is a known name; NIL otherwise.
Cell knownMember(Name m, Cell dict);

// The constant that conversion f applied to literal x stands for, when f is a conversion
// whose result is a literal of its own (an Int to an Integer or a Float, a Double to a
// Float); NIL otherwise.
Cell foldConversion(Name f, Cell x);
