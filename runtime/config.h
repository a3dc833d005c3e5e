// The data model of each build: cell width and ranges, table sizes, big-integer base, float cells.
//
// Two models exist. The full model has 32-bit cells and large tables; the small model
// (defined by KOLU_MODEL16, used by kolu16 and Kolu.exe) has 16-bit cells, small tables,
// base-100 big integers and floats split over two cells. Every size the interpreter uses
// is named here; no other file writes these numbers.
#pragma once

#include <cstdint>

#ifdef KOLU_MODEL16
#define KOLU_SMALL_MODEL 1
#else
#define KOLU_SMALL_MODEL 0
#endif

// ---------------------------------------------------------------- cell width

#if KOLU_SMALL_MODEL
using Cell = std::int16_t;      // every datum of the interpreter
using Int = std::int16_t;       // the language's Int
using UInt = std::uint16_t;     // Int's bits, for wrap-around arithmetic
#else
using Cell = std::int32_t;
using Int = std::int32_t;
using UInt = std::uint32_t;
#endif

using Text = int;               // an interned string or an invented name

namespace model {

// ---------------------------------------------------------------- cell ranges
// Tags, specials, tuples, labels and offsets are the same in both models.
constexpr int minTag = 1, maxTag = 100, maxBoxTag = 19;
constexpr int minSpecial = 101, maxSpecial = 200;
constexpr int minTuple = 201, maxTuple = 300;
constexpr int minExt = 301, maxExt = 400;
constexpr int minOffset = 401, maxOffset = 1424;

#if KOLU_SMALL_MODEL
constexpr int numTycon = 60;
constexpr int numName = 1500;
constexpr int numInstance = 200;
constexpr int numClass = 30;
constexpr int smallIntZero = 18118;
#else
constexpr int numTycon = 160;
constexpr int numName = 16000;
constexpr int numInstance = 400;
constexpr int numClass = 40;
constexpr int smallIntZero = 1073750963;   // 0x400023B3
#endif
constexpr int numChar = 256;

constexpr int minTycon = maxOffset + 1;
constexpr int maxTycon = minTycon + numTycon - 1;
constexpr int minName = maxTycon + 1;
constexpr int maxName = minName + numName - 1;
constexpr int minInstance = maxName + 1;
constexpr int maxInstance = minInstance + numInstance - 1;
constexpr int minClass = maxInstance + 1;
constexpr int maxClass = minClass + numClass - 1;
constexpr int minChar = maxClass + 1;
constexpr int maxChar = minChar + numChar - 1;
constexpr int minSmallInt = maxChar + 1;
constexpr int maxCell = KOLU_SMALL_MODEL ? INT16_MAX : INT32_MAX;
constexpr int minInt = KOLU_SMALL_MODEL ? INT16_MIN : INT32_MIN;
constexpr int maxInt = maxCell;

// ---------------------------------------------------------------- table sizes
#if KOLU_SMALL_MODEL
constexpr int textTableSize = 12000;   // characters; invented names count up from here
constexpr int stackSize = 1800;        // control stack cells
constexpr int codeSize = 28000;        // code store words
constexpr int textHashSlots = 1;       // slots in each text hash bucket
constexpr int defaultHeapSize = 28000;
constexpr int maxHeapSize = 32765;
constexpr int markBitsPerWord = 16;
#else
constexpr int textTableSize = 80000;
constexpr int stackSize = 16000;
constexpr int codeSize = 320000;
constexpr int textHashSlots = 10;
constexpr int defaultHeapSize = 100000;
constexpr int maxHeapSize = INT32_MAX;
constexpr int markBitsPerWord = 32;
#endif
constexpr int minHeapSize = 7500;
constexpr int numFixities = 100;
constexpr int parserStackSize = 150;   // states (and values) the parser holds at once
constexpr int maxTupleComponents = maxTuple - minTuple;   // 99: the widest tuple constructor
constexpr int maxTupleInstances = KOLU_SMALL_MODEL ? 3 : 5;   // widest tuple with built-in instances
constexpr int numModules = 64;
constexpr int numExt = 100;
constexpr int numHandles = 20;
constexpr int fileNameLength = KOLU_SMALL_MODEL ? 256 : 260;   // characters of a program's file name
constexpr int tyconHashSize = 256;
constexpr int nameHashSize = 256;
constexpr int textHashSize = 512;
constexpr int minRecovered = 1000;     // a collection that frees fewer cells is an error

// ---------------------------------------------------------------- type-variable store
#if KOLU_SMALL_MODEL
constexpr int tyvarGrowStep = 800;     // records the store grows by (and the size a reset keeps)
#else
constexpr int tyvarGrowStep = 4000;
#endif
constexpr int typeCacheSize = 10;      // tuple types, simple kinds and variable kinds built once
// Characters of the message a class member without a definition fails with.
constexpr int undefinedMemberText = KOLU_SMALL_MODEL ? 256 : 260;

// ---------------------------------------------------------------- numbers
#if KOLU_SMALL_MODEL
constexpr int bigBase = 100;           // big-integer digit base
constexpr int bigBaseDigits = 2;       // decimal digits in one big-integer digit
constexpr bool splitFloats = true;     // a float is pair(tag, pair(low, high))
constexpr int floatTag = 36;
#else
constexpr int bigBase = 10000;
constexpr int bigBaseDigits = 4;
constexpr bool splitFloats = false;    // a float is pair(TAG_FLOAT, bits)
constexpr int floatTag = 15;
#endif

}  // namespace model
