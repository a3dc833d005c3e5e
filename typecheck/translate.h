// Translation of checked expressions and bindings into the compiler's core forms.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// Rewrites a checked expression into core forms, in place where it can; returns the result.
Cell translate(Cell e);
// Translates every binding of one group; pattern bindings become variable bindings.
// The result is built by prepending, so it is in reverse order.
List translateBindings(List bindings);
// The translation of a right-hand side: plain, guarded, or a `where` around one.
Cell translateRhs(Cell rhs);
// A TAG_LET whose body is translated: its groups become nested single-group lets.
Cell splitLetrecGroups(Cell let);
// The list literal's elements as applications of (:) ending in [].
Cell listToConses(List elements);
