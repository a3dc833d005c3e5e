// The tables of type constructors, names, classes, instances and record labels, and their browse lists.
#pragma once

#include "runtime/config.h"
#include "runtime/storage.h"

// ---------------------------------------------------------------- cell kinds
// Entries of the tables are cells: value base + k is record k of its table.

using Tycon = Cell;
using Name = Cell;
using Class = Cell;
using Inst = Cell;
using Ext = Cell;
using Kind = Cell;
using Type = Cell;
using List = Cell;

constexpr int NUM_TYCON = model::numTycon;
constexpr int NUM_NAME = model::numName;
constexpr int NUM_CLASSES = model::numClass;
constexpr int NUM_INSTS = model::numInstance;
constexpr int NUM_EXT = model::numExt;
constexpr int TYCON_HASH_SIZE = model::tyconHashSize;
constexpr int NAME_HASH_SIZE = model::nameHashSize;

// ---------------------------------------------------------------- primitives
// A primitive routine takes the stack index of the redex root. The primitive table itself
// belongs to the primitives module; registration looks names up in it.

using PrimitiveFn = void (*)(int base);

struct PrimitiveEntry {
    const char* name;     // null in the all-zero record that ends the table
    int arity;
    PrimitiveFn routine;
};
extern PrimitiveEntry primitives[];

// ---------------------------------------------------------------- name numbers

constexpr int NUMBER_ORDINARY = 0;           // variable, function or primitive
constexpr int NUMBER_SELECTOR = 1;           // field selector
constexpr int NUMBER_DICTIONARY = 2;         // dictionary or dictionary function
constexpr int NUMBER_SOLE_CONSTRUCTOR = 3;   // the only constructor of its type
constexpr int NUMBER_CONSTRUCTOR_BASE = 3;   // constructor k (from 1) is BASE + k
constexpr int NUMBER_MEMBER = -1;            // member k (from 1) is -(k + 1); -1 a lone member

inline int memberNumber(int k) { return -(k + 1); }
inline int memberOfNumber(int number) { return -number - 1; }
inline bool isConstructorNumber(int number) { return number >= NUMBER_SOLE_CONSTRUCTOR; }

// ---------------------------------------------------------------- records

struct TyconRecord {
    Text text;
    int line;       // 0 for built-ins
    int arity;
    Kind kind;      // 0 until kind inference gives one
    int what;       // TYCON_DATATYPE, TYCON_NEWTYPE, TYCON_SYNONYM, TYCON_SYNONYM_RESTRICTED
    Cell defn;      // constructors (then selectors), or a synonym's body
    Tycon next;     // next in the hash chain, 0 at the end
};

struct NameRecord {
    Text text;
    int line;
    int arity;
    int number;             // NUMBER_...
    Type type;              // type scheme, 0 until known
    Cell defn;
    int code;               // code-store address, 0 when none
    PrimitiveFn primitive;  // null unless a primitive
    Name next;              // next in the hash chain, 0 at the end
};

struct ClassRecord {
    Text text;
    int line;
    int level;          // depth in the superclass hierarchy
    int arity;
    List kinds;         // kinds of the parameters
    Cell head;          // the class applied to its parameters
    Name dictCon;       // dictionary constructor
    List supers;        // superclass context
    int numSupers;
    List superSels;     // superclass selectors
    List members;
    int numMembers;
    Name defaultDict;   // default dictionary
    List defaults;      // default bindings
    List instances;     // in the order they were added
};

struct InstanceRecord {
    Class cls;
    int line;
    List kinds;         // kinds of its type variables
    Cell head;          // the predicate it provides
    List specifics;     // its context
    int numSpecifics;
    Cell implements;    // member bindings
    Name dict;          // dictionary name (number 2)
    List known;         // per member, the top-level name it is bound to, or NIL
};

extern TyconRecord* tabTycon;     // NUM_TYCON records
extern NameRecord* tabName;       // NUM_NAME records
extern ClassRecord* tabClass;     // NUM_CLASSES records
extern InstanceRecord* tabInst;   // NUM_INSTS records
extern Text* tabExt;              // NUM_EXT label texts
extern Tycon* tyconHash;          // TYCON_HASH_SIZE chain heads
extern Name* nameHash;            // NAME_HASH_SIZE chain heads

// High-water marks: the next free value of each table.
extern Tycon tyconMark;
extern Name nameMark;
extern Class classMark;
extern Inst instanceMark;
extern Ext extHw;

inline TyconRecord& tycon(Tycon t) { assert(isTycon(t)); return tabTycon[t - MIN_TYCON]; }
inline NameRecord& name(Name n) { assert(isName(n)); return tabName[n - MIN_NAME]; }
inline ClassRecord& cclass(Class c) { assert(isClass(c)); return tabClass[c - MIN_CLASS]; }
inline InstanceRecord& inst(Inst i) { assert(isInst(i)); return tabInst[i - MIN_INSTANCE]; }
inline Text extText(Ext e) { assert(isExt(e)); return tabExt[e - MIN_EXT]; }

// The hash chain of a text: the non-negative residue, also for invented dictionary texts.
inline int tyconHashOf(Text t) { return ((t % TYCON_HASH_SIZE) + TYCON_HASH_SIZE) % TYCON_HASH_SIZE; }
inline int nameHashOf(Text t) { return ((t % NAME_HASH_SIZE) + NAME_HASH_SIZE) % NAME_HASH_SIZE; }

// ---------------------------------------------------------------- creation
// Each reports its table's exhaustion as an ordinary error and then does not return.

Tycon newTycon(Text t);
Tycon addPrimTycon(Text t, Kind k, int arity, int what, Cell defn);
Name newName(Text t);
void addPrim(int line, Name n, const char* prim, Type t);
Name addPrimCfun(Text t, int arity, int k, Type type);
Class newClass(Text t);
Inst newInst();
Ext mkExt(Text label);

// ---------------------------------------------------------------- lookup

Tycon findTycon(Text t);
Name findName(Text t);
Class findClass(Text t);
Class classMax();
int sfunPos(Name sel, Name con);
Inst findFirstInst(Tycon t);
Inst findNextInst(Tycon t, Inst i);
bool cellOccursIn(Cell e, Cell c);

// ---------------------------------------------------------------- browse lists

List addTyconsMatching(const char* pattern, List ts);
List addNamesMatching(const char* pattern, List ns);
List insertTyconSorted(Tycon t, List ts);
List insertNameSorted(Name n, List ns);
bool wildcardMatch(const char* pattern, const char* text);
[[noreturn]] void patternError(const char* what);

// Compares two strings ignoring the case of ASCII letters only (never the locale's).
int compareIgnoringCase(const char* a, const char* b);

// ---------------------------------------------------------------- control

// CTRL_INSTALL: allocate the hashes and tables with their initial marks;
// CTRL_MARK: mark every cell of every allocated tycon, name, class and instance.
void tableStorage(int what);

// The code store's routine for an unknown primitive reference (reported at n's line).
[[noreturn]] void externalPrim(Name n, const char* s);
