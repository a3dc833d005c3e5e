// The primitives of machine integers, floating-point numbers and characters, and their comparisons.
//
// Each routine follows the primitive calling convention: it receives the stack index of the
// redex's root, its arguments above it. Every Double primitive is its Float twin's routine.
#pragma once

// ---------------------------------------------------------------- Int

void primMinInt(int b);
void primMaxInt(int b);
void primPlusInt(int b);
void primMinusInt(int b);
void primMulInt(int b);
void primNegInt(int b);
void primQuotInt(int b);
void primRemInt(int b);
void primDivInt(int b);
void primModInt(int b);
void primQrmInt(int b);
void primEvenInt(int b);
void primEqInt(int b);
void primCmpInt(int b);

// ---------------------------------------------------------------- characters

void primCharToInt(int b);
void primIntToChar(int b);
void primEqChar(int b);
void primCmpChar(int b);

// ---------------------------------------------------------------- Float and Double

void primPlusFloat(int b);
void primMinusFloat(int b);
void primMulFloat(int b);
void primDivFloat(int b);
void primNegFloat(int b);
void primPiFloat(int b);
void primSinFloat(int b);
void primCosFloat(int b);
void primTanFloat(int b);
void primAsinFloat(int b);
void primAcosFloat(int b);
void primAtanFloat(int b);
void primExpFloat(int b);
void primLogFloat(int b);
void primSqrtFloat(int b);
void primFloatToInt(int b);
void primFloatRadix(int b);
void primFloatDigits(int b);
void primFloatRange(int b);
void primFloatDecode(int b);
void primFloatEncode(int b);
void primEqFloat(int b);
void primCmpFloat(int b);

// ---------------------------------------------------------------- conversions

void primIntToFloat(int b);      // also primIntToDouble
void primDoubleToFloat(int b);
