// Dependency analysis: the names of right-hand sides and prompt expressions resolved, records checked, bindings split into groups.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ------------------------------------------------ scopes
// Three parallel stacks, one level for each binding list being analysed (the top level, every
// local declaration list, and an empty one for a prompt expression), innermost first.

extern List scopeVars;       // per level: the pattern variables in scope at that level
extern List scopeBindings;   // per level: the binding list of that level
extern List scopeDepends;    // per level: the dependencies of the binding being analysed

// The groups found so far by the grouping, newest first, and the next number it gives.
extern List sccGroups;
extern int sccCount;

void clearScopes();
void enterBindings(List bs);
void leaveBindings();

// ------------------------------------------------ bindings
// During the analysis a binding carries a slot after its first component: pair(first,
// pair(slot, rest)). The slot holds NIL, then the binding's dependency list, then its number
// while the grouping visits it, then 0 once its group is complete.

// The groups of binding list bs, dependencies first, with a progress report; the caller has
// entered a level with bs.
List depTopBindings(List bs);
// The same for a local binding list, without progress report.
List depBindings(List bs);
void addDepsSlot(Cell b);
void dropDepsSlots(List group);
void dropDepsSlot(Cell b);
// Resolves one binding's right-hand sides and records what it depends on.
void depBinding(Cell b);

// The member bindings of a class (its defaults) and of an instance, analysed in place.
void depClassBindings(Class c);
void depInstBindings(Inst i);
void depMemberBindings(List members);

// ------------------------------------------------ right-hand sides and expressions
// Each routine works at the line of the enclosing right-hand side (0 for a prompt
// expression), reports errors there and rewrites the tree in place.

void depAlt(Cell a);
void depRhs(Cell r);
void depGuard(Cell g);
void depGuardPair(int line, Cell gp);
Cell depExpr(int line, Cell e);
void depIf(int line, Cell e);
void depQuals(int line, Cell e, List qs);
void depCaseAlt(int line, Cell a);
Cell depVar(int line, Cell v);

// ------------------------------------------------ records

// Checks a construction by field labels (also as a pattern, whose fields are then patterns).
void depConFlds(int line, Cell e, bool isPattern);
// Checks a record update and fills in the constructors that have all its fields.
List depUpdate(int line, Cell e);
// Resolves the field labels of a construction or update; returns the constructors that have
// all of them.
List depFields(int line, Cell e, List fields, bool isPattern);
// Checks a record extension and rebuilds its chain with its labels in ascending order.
Cell depRecord(int line, Cell e);

// ------------------------------------------------ grouping

List bindingGroups(List bs);
int visitBinding(Cell b);
// The groups of the script's type constructors and classes in which kinds are inferred.
List tyconClassGroups(List tycons, List classes);
int visitTyconOrClass(Cell x);
inline int sccMin(int a, int b) { return b != 0 && b < a ? b : a; }
