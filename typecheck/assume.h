// Assumptions about the variables in scope and the frames of scoped type variables met in patterns.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- assumption stacks
// An entry is (variable cell, assumption). The assumption is mkInt(v) (store variable v), a
// TAG_DECLARED_SCHEME node (mkInt(v), declared scheme) for a group member with a polymorphic
// declared type, or a type or scheme once the binding is checked. The group, known and uses
// stacks always have the same depth; each holds one frame per nested scope, innermost first.

extern List groupAssumStack;   // assumptions of the binding group being inferred
extern List knownAssumStack;   // pattern variables and already checked bindings
extern List groupUsesStack;    // per level: the shared cells of the group members used, or SPEC_USES_NOT_TRACKED
extern List existentialStack;  // frames of (mkInt(v), pattern) for the Skolem variables of patterns
extern List pendingBtyvs;      // frames of (mkInt(line), btyvars frame) waiting for the binding's end

void clearBindingStacks();
void enterBindingFrame();
void leaveBindingFrame();

Cell assumVarPart(Cell a);
Cell assumSchemePart(Cell a);

int addPatVarAssum(Cell var);
void addDefnAssum(Cell var, Type type);
Cell lookupAssum(Text t, List frame);
// The cell a use of a local variable becomes (typeIs/typeOff its assumption), or 0 for a global.
Cell findAssumption(Text t);

void markAssumptions(List frame);
List intersectVars(List vs, List ws);
List sharedGenericVars(List frame);
List groupGenericVars(List frame);

// ---------------------------------------------------------------- scoped type variables
// findBtyvs and findBtyvsInt live with the store (typecheck/subst.h).

void markBtyvs();
Type localizeBtyvs(Type t);
void openPendingBtyvs();
Cell enterPatternScope(Cell p);
// Ends a pattern's scope; typeIs/typeOff hold the type of everything the scope covers.
void leavePatternScope(int line);
void leavePendingBtyvs();

// Marks the stacks for the collector and clears them (the type checker's reset and mark).
void markAssumStacks();
