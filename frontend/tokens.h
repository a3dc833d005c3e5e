// The token codes that the token reader hands the parser (single characters are their own codes).
#pragma once

// 0 is the end of the input; 256 is the parser's error token. The numbers are fixed: the
// grammar declares its terminals with exactly these codes.
constexpr int TK_EXPR = 257;        // start token: parse an expression
constexpr int TK_SCRIPT = 258;      // start token: parse a script
constexpr int TK_CASE = 259;
constexpr int TK_OF = 260;          // opens a layout block
constexpr int TK_DATA = 261;
constexpr int TK_TYPE = 262;
constexpr int TK_IF = 263;
constexpr int TK_THEN = 264;
constexpr int TK_ELSE = 265;
constexpr int TK_WHERE = 266;       // opens a layout block
constexpr int TK_LET = 267;         // opens a layout block
constexpr int TK_IN = 268;
constexpr int TK_INFIX = 269;
constexpr int TK_INFIXL = 270;
constexpr int TK_INFIXR = 271;
constexpr int TK_PRIMITIVE = 272;
constexpr int TK_NEWTYPE = 273;
constexpr int TK_DEFAULT = 274;
constexpr int TK_DERIVING = 275;
constexpr int TK_DO = 276;          // opens a layout block
constexpr int TK_CLASS = 277;
constexpr int TK_INSTANCE = 278;
constexpr int TK_REPEAT = 279;      // the repeat string on a keyboard line
constexpr int TK_FORALL = 280;
constexpr int TK_VAROP = 281;       // operator symbol not beginning with ':'
constexpr int TK_VARID = 282;       // identifier not beginning with a large letter
constexpr int TK_NUMLIT = 283;
constexpr int TK_CHARLIT = 284;
constexpr int TK_STRINGLIT = 285;
constexpr int TK_CONOP = 286;       // operator symbol beginning with ':'
constexpr int TK_CONID = 287;       // identifier beginning with a large letter
constexpr int TK_SELECTOR = 288;    // record-field selector: '#' and a label
constexpr int TK_COLONCOLON = 289;  // "::"
constexpr int TK_DOTDOT = 290;      // ".."
constexpr int TK_LARROW = 291;      // "<-"
constexpr int TK_RARROW = 292;      // "->"
constexpr int TK_IMPLIES = 293;     // "=>"
constexpr int TK_MODULE = 294;
constexpr int TK_IMPORT = 295;
constexpr int TK_HIDING = 296;
constexpr int TK_QUALIFIED = 297;
constexpr int TK_AS = 298;
