// Test-only printer of the compiler's core forms and decision trees, compact and deterministic.
#pragma once

#include <string>

#include "runtime/storage.h"
#include "runtime/tables.h"

// The notation (one line, no heap allocation):
//   variables and names   their text; operators in parentheses: (:), (+); [] and () as such;
//                         invented texts numbered by first appearance in one call: v$1, v$2,
//                         and dictionary texts d$1, so a result never depends on test order
//   literals              42, (-3) as an argument, 'a', '\n', "ab" (stored form), 1.5,
//                         Integers with a suffix: 0I, 12345678901I; tuples (,) (,,)
//   record labels         #name;  offsets o3;  wildcard _;  n+k adder (+k)
//   application           f a (g b), left-nested, parenthesised only where needed
//   patterns              x@p, ~p, C {s = p}, and every pattern form above
//   translated let        let { f [p1, p2] = r; f [q] = s; x [] = e } in b
//   compiled let          let { vals [e1; e2] fns [entry; entry] } in b, where an entry is
//                         v$1/2 { [p1, p2] = r; ... }  or  v$1 free [o1, o2] fns [v$2] = b
//   if                    if c then t else e
//   guarded               guarded { g1 -> e1; g2 -> e2 }
//   case                  case o1 of { [] -> a; (:) -> b }  (also over an expression)
//   numeric case          ncase o1 (fromInt d 3) -> b
//   record case           rcase o1 (#l d) -> b
//   fatbar                fatbar { a; b }
//   lambda, list literal  \[p] = r,  [a, b]  (forms before translation)
//   anything else         <?N>, N its whatIs code
std::string coreForm(Cell e);
// A list of variable bindings (var, alternatives), as translateBindings returns them:
//   { f [x] = r; g [] = s }
std::string coreBindings(List bindings);
