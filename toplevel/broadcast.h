// The control routines of the interpreter's modules, in the order the broadcast calls them.
#pragma once

void machdep(int what);         // machine-dependent services
void storage(int what);         // heap and storage tables
void substitution(int what);    // type-variable store
void input(int what);           // reader and parser
void staticAnalysis(int what);  // static checks of scripts
void typeChecker(int what);     // type inference and the built-in types
void compiler(int what);        // translation to core forms
void machine(int what);         // code store and evaluator
void builtIn(int what);         // primitives
