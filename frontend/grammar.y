/* The grammar of scripts and of expressions typed at the prompt, with the parser driver's set-up.
 *
 * bison turns this file into an LALR(1) parser (the yacc.c skeleton, compiled as C++) with
 * its default reductions, which the layout rule's error rules rely on, and no lookahead
 * correction. The rules stand in the order of their numbers (the comment after each rule),
 * so the number the driver reduces by (yyn) is the rule's number.
 *
 * Every value on the parser's value stack has a twin entry on the cell stack, so that a
 * collection during parsing keeps every parse fragment alive. The token reader pushes one
 * entry per token (not for the start token); after every rule's action the driver replaces
 * the entries of the rule's right-hand side by one entry for its value (PARSE_REDUCED, which
 * the build inserts into the generated reduction step, so no rule can forget it). Symbols
 * that own no entry: the start tokens, the error token, implicitOpen, fixityDecl, topDecl and
 * start. Values popped during error recovery give up their entries through the destructor.
 */

%code top {
#include <cstring>

// The stack is never reallocated (yyoverflow below), so the skeleton's label for a failed
// reallocation stays unused.
#pragma GCC diagnostic ignored "-Wunused-label"

#include "frontend/input.h"

// The token reader defines yylval and sets it for every token; the generated parser keeps
// its own copy of the lookahead's value, which must therefore go by another name.
static Cell& readerValue = yylval;
#define yylval parserLookaheadValue
}

%code requires {
#include "runtime/storage.h"
}

%code {
#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"

// Exactly parserStackSize states fit; bison gives up when its arrays are full, so they hold
// one spare slot. The arrays are never reallocated: running out ends the parse with 1.
#define YYINITDEPTH (model::parserStackSize + 1)
#define YYMAXDEPTH (model::parserStackSize + 1)
#define yyoverflow(...) goto yyabortlab

// The driver prints nothing: only the grammar's error rules report syntax errors.
static void yyerror(const char*) {}

// Tokens read since the start token (the first token of a script is number 1).
static int tokensRead = 0;

// The token source: a negative code counts as the end of the input.
static int yylex() {
    int token = nextToken();
    yylval = readerValue;
    tokensRead = token == TK_EXPR || token == TK_SCRIPT ? 0 : tokensRead + 1;
    return token < 0 ? 0 : token;
}

static bool ownsParseEntry(int symbol);
static void implicitOpen();
static bool importsChased();
static Cell implicitClose();
static inline Cell rev(Cell xs) { return revOnto(xs, NIL); }

template <typename State>
static void verifyParseMirror(const State* bottom, const State* top, const Cell* values);

// The cell-stack side of a reduction: the entries of the right-hand side (the states
// uncovered by the reduction tell its symbols) give way to one entry for the value, or to
// none when the left-hand side owns none.
#define PARSE_REDUCED()                                                         \
    do {                                                                        \
        if (checkParseMirror) verifyParseMirror(yyss, yyssp, yyvs);             \
        int owned_ = 0;                                                         \
        for (int i_ = 0; i_ < yylen; i_++)                                      \
            if (ownsParseEntry(YY_ACCESSING_SYMBOL(yyssp[-i_]))) owned_++;      \
        if (ownsParseEntry(yyr1[yyn])) keepParseValue(owned_, yyval);           \
        else dropParseValues(owned_);                                           \
    } while (0)
}

/* bison's own token enumeration must not clash with the reader's TK_ constants. */
%define api.token.prefix {BISON_}
%define api.value.type {Cell}

/* The 19 shift-reduce conflicts are all resolved by shifting: an operator continues an
   operator chain, "::" annotates the innermost expression, "{" after a constructor or a
   pattern begins field bindings, and "->" continues a function type. Any other conflict
   fails the build; there are no reduce-reduce conflicts (%expect-rr only documents that:
   bison counts them for GLR parsers, and the build treats any as an error). */
%expect 19
%expect-rr 0

%token TK_EXPR 257 TK_SCRIPT 258 TK_CASE 259 TK_OF 260 TK_DATA 261 TK_TYPE 262 TK_IF 263
%token TK_THEN 264 TK_ELSE 265 TK_WHERE 266 TK_LET 267 TK_IN 268 TK_INFIX 269 TK_INFIXL 270
%token TK_INFIXR 271 TK_PRIMITIVE 272 TK_NEWTYPE 273 TK_DEFAULT 274 TK_DERIVING 275 TK_DO 276
%token TK_CLASS 277 TK_INSTANCE 278 TK_REPEAT 279 TK_FORALL 280 TK_VAROP 281 TK_VARID 282
%token TK_NUMLIT 283 TK_CHARLIT 284 TK_STRINGLIT 285 TK_CONOP 286 TK_CONID 287 TK_SELECTOR 288
%token TK_COLONCOLON 289 TK_DOTDOT 290 TK_LARROW 291 TK_RARROW 292 TK_IMPLIES 293 TK_MODULE 294
%token TK_IMPORT 295 TK_HIDING 296 TK_QUALIFIED 297 TK_AS 298

/* A value popped while recovering from an error gives up its cell-stack entry; the final
   clean-up after the parse leaves the stack to the parser's caller. */
%destructor {
    if (std::strcmp(yymsg, "Error: discarding") == 0) dropParseEntry(true);
    else if (std::strcmp(yymsg, "Error: popping") == 0) dropParseEntry(false);
} <>
%destructor { } TK_EXPR TK_SCRIPT implicitOpen fixityDecl topDecl start

%start start

%%

/* ------------------------------------------------ scripts, modules, exports and imports */

start: TK_EXPR exp optWhere  /* R1 */
    { inputExpr = $3 == NIL ? $2 : pair(TAG_LET, pair($3, $2)); };
start: TK_SCRIPT script  /* R2 */
    { valDefns = $2; };
start: error  /* R3 */
    { reportSyntaxError("input"); };
script: implicitOpen moduleBody close  /* R4 */
    { $$ = $2; };
script: modules;  /* R5 */
modules: modules moduleDefn  /* R6 */
    { $$ = appendOnto($2, $1); };
modules: moduleDefn;  /* R7 */
moduleDefn: TK_MODULE moduleName optExports TK_WHERE '{' moduleBody close  /* R8 */
    { $$ = $6; };
moduleDefn: TK_MODULE error  /* R9 */
    { reportSyntaxError("module definition"); };
moduleName: TK_CONID;  /* R10 */
moduleName: TK_VARID;  /* R11 */
moduleName: TK_STRINGLIT;  /* R12 */
moduleBody: optTopDecls;  /* R13 */
moduleBody: fixityDecls ';' optTopDecls  /* R14 */
    { $$ = $3; };
moduleBody: importDecls importsDone  /* R15 */
    { $$ = NIL; };
moduleBody: importDecls ';' importsDone optTopDecls  /* R16 */
    { $$ = $4; };
moduleBody: importDecls ';' importsDone fixityDecls ';' optTopDecls  /* R17 */
    { $$ = $6; };
optExports: %empty  /* R18 */
    { $$ = NIL; };
optExports: '(' exports ')'  /* R19 */
    { $$ = NIL; };
optExports: '(' exports ',' ')'  /* R20 */
    { $$ = NIL; };
exports: exports ',' export  /* R21 */
    { $$ = NIL; };
exports: export;  /* R22 */
export: entity;  /* R23 */
export: TK_MODULE moduleName  /* R24 */
    { $$ = NIL; };
importDecls: importDecls ';' importDecl  /* R25 */
    { scriptImports = cons($3, scriptImports); $$ = NIL; };
importDecls: importDecl  /* R26 */
    { scriptImports = cons($1, NIL); $$ = NIL; };
importsDone: %empty  /* R27 */
    { if (importsChased()) YYACCEPT; $$ = NIL; };
importDecl: TK_IMPORT moduleName optImportSpec  /* R28 */
    { $$ = $2; };
importDecl: TK_IMPORT TK_QUALIFIED moduleName TK_AS moduleName optImportSpec  /* R29 */
    { $$ = $3; };
importDecl: TK_IMPORT TK_QUALIFIED moduleName optImportSpec  /* R30 */
    { $$ = $3; };
importDecl: TK_IMPORT error  /* R31 */
    { reportSyntaxError("import declaration"); };
optImportSpec: %empty  /* R32 */
    { $$ = NIL; };
optImportSpec: TK_HIDING '(' optImportList ')'  /* R33 */
    { $$ = NIL; };
optImportSpec: '(' optImportList ')'  /* R34 */
    { $$ = NIL; };
optImportList: %empty  /* R35 */
    { $$ = NIL; };
optImportList: ','  /* R36 */
    { $$ = NIL; };
optImportList: importList;  /* R37 */
optImportList: importList ',';  /* R38 */
importList: importList ',' entity  /* R39 */
    { $$ = NIL; };
importList: entity;  /* R40 */
entity: var;  /* R41 */
entity: TK_CONID;  /* R42 */
entity: TK_CONID '(' TK_DOTDOT ')'  /* R43 */
    { $$ = NIL; };
entity: TK_CONID '(' optSubordinates ')'  /* R44 */
    { $$ = NIL; };
optSubordinates: %empty  /* R45 */
    { $$ = NIL; };
optSubordinates: ','  /* R46 */
    { $$ = NIL; };
optSubordinates: subordinates;  /* R47 */
optSubordinates: subordinates ',';  /* R48 */
subordinates: subordinates ',' subordinate  /* R49 */
    { $$ = NIL; };
subordinates: subordinate  /* R50 */
    { $$ = NIL; };
subordinate: var;  /* R51 */
subordinate: con;  /* R52 */

/* ------------------------------------------------ fixity declarations and operators */

fixityDecls: fixityDecls ';' fixityDecl  /* R53 */
    { $$ = NIL; };
fixityDecls: fixityDecl  /* R54 */
    { $$ = NIL; };
fixityDecl: TK_INFIXL optPrecedence fixityOps  /* R55 */
    { declareFixities(ASSOC_LEFT, intOf($1), $2, $3); };
fixityDecl: TK_INFIXR optPrecedence fixityOps  /* R56 */
    { declareFixities(ASSOC_RIGHT, intOf($1), $2, $3); };
fixityDecl: TK_INFIX optPrecedence fixityOps  /* R57 */
    { declareFixities(ASSOC_NONE, intOf($1), $2, $3); };
optPrecedence: TK_NUMLIT  /* R58 */
    { $$ = checkPrecedence($1); };
optPrecedence: %empty  /* R59 */
    { $$ = mkInt(9); };
fixityOps: fixityOps ',' op  /* R60 */
    { $$ = cons($3, $1); };
fixityOps: op  /* R61 */
    { $$ = cons($1, NIL); };
op: varOp;  /* R62 */
op: conOp;  /* R63 */
op: '-'  /* R64 */
    { $$ = minusVarCell; };
varOp: TK_VAROP;  /* R65 */
varOp: '!'  /* R66 */
    { $$ = bangVarCell; };
varOp: '.'  /* R67 */
    { $$ = dotVarCell; };
varOp: '`' varId '`'  /* R68 */
    { $$ = $2; };
conOp: TK_CONOP;  /* R69 */
conOp: '`' TK_CONID '`'  /* R70 */
    { $$ = $2; };

/* ------------------------------------------------ top-level declarations */

optTopDecls: %empty  /* R71 */
    { $$ = NIL; };
optTopDecls: ';'  /* R72 */
    { $$ = NIL; };
optTopDecls: topDecls;  /* R73 */
optTopDecls: topDecls ';';  /* R74 */
topDecls: topDecls ';' topDecl;  /* R75 */
topDecls: topDecls ';' decl  /* R76 */
    { $$ = cons($3, $1); };
topDecls: topDecl  /* R77 */
    { $$ = NIL; };
topDecls: decl  /* R78 */
    { $$ = cons($1, NIL); };
topDecl: TK_TYPE typeLhs '=' type  /* R79 */
    { tyconDefn(intOf($3), $2, $4, TYCON_SYNONYM); };
topDecl: TK_TYPE typeLhs '=' type TK_IN restrictionList  /* R80 */
    { tyconDefn(intOf($3), $2, pair($4, $6), TYCON_SYNONYM_RESTRICTED); };
topDecl: TK_DATA conType '=' constrs optDeriving  /* R81 */
    { tyconDefn(intOf($3), checkTypeLhs($2), pair(rev($4), $5), TYCON_DATATYPE); };
topDecl: TK_DATA context TK_IMPLIES typeLhs '=' constrs optDeriving  /* R82 */
    { tyconDefn(intOf($5), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, rev($6))), $7), TYCON_DATATYPE); };
topDecl: TK_DATA conType  /* R83 */
    { tyconDefn(intOf($1), checkTypeLhs($2), pair(NIL, NIL), TYCON_DATATYPE); };
topDecl: TK_DATA context TK_IMPLIES typeLhs  /* R84 */
    { tyconDefn(intOf($1), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, NIL)), NIL), TYCON_DATATYPE); };
topDecl: TK_NEWTYPE conType '=' newConstr optDeriving  /* R85 */
    { tyconDefn(intOf($3), checkTypeLhs($2), pair($4, $5), TYCON_NEWTYPE); };
topDecl: TK_NEWTYPE context TK_IMPLIES typeLhs '=' newConstr optDeriving  /* R86 */
    { tyconDefn(intOf($5), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, $6)), $7), TYCON_NEWTYPE); };
typeLhs: typeLhs varId  /* R87 */
    { $$ = pair($1, $2); };
typeLhs: TK_CONID;  /* R88 */
typeLhs: error  /* R89 */
    { reportSyntaxError("type defn lhs"); };
restrictionList: restrictionList ',' restrictionEntry  /* R90 */
    { $$ = cons($3, $1); };
restrictionList: restrictionEntry  /* R91 */
    { $$ = cons($1, NIL); };
restrictionEntry: var TK_COLONCOLON sigType  /* R92 */
    { $$ = pair(SPEC_TYPE_SIGNATURE, pair($2, pair(cons($1, NIL), $3))); };
restrictionEntry: var;  /* R93 */
constrs: constrs '|' constr  /* R94 */
    { $$ = cons($3, $1); };
constrs: constr  /* R95 */
    { $$ = cons($1, NIL); };
constr: '!' appType conOp conOperand  /* R96 */
    { $$ = pair(pair($3, pair(TAG_STRICT, $2)), $4); };
constr: varAppType conOp conOperand  /* R97 */
    { $$ = pair(pair($2, $1), $3); };
constr: conType conOp conOperand  /* R98 */
    { $$ = pair(pair($2, $1), $3); };
constr: polyType conOp conOperand  /* R99 */
    { $$ = pair(pair($2, $1), $3); };
constr: conType;  /* R100 */
constr: strictConType;  /* R101 */
constr: polyConType;  /* R102 */
constr: con '{' fieldDecls '}'  /* R103 */
    { $$ = pair(TAG_LABELLED_FIELDS, pair($1, rev($3))); };
constr: error  /* R104 */
    { reportSyntaxError("data type definition"); };
strictConType: conType '!' argType  /* R105 */
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
strictConType: strictConType '!' argType  /* R106 */
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
strictConType: strictConType argType  /* R107 */
    { $$ = pair($1, $2); };
polyConType: conType polyType  /* R108 */
    { $$ = pair($1, $2); };
polyConType: strictConType polyType  /* R109 */
    { $$ = pair($1, $2); };
polyConType: polyConType polyType  /* R110 */
    { $$ = pair($1, $2); };
polyConType: polyConType argType  /* R111 */
    { $$ = pair($1, $2); };
polyConType: polyConType '!' argType  /* R112 */
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
conOperand: '!' appType  /* R113 */
    { $$ = pair(TAG_STRICT, $2); };
conOperand: appType;  /* R114 */
conOperand: polyType;  /* R115 */
fieldDecls: fieldDecls ',' fieldDecl  /* R116 */
    { $$ = cons($3, $1); };
fieldDecls: fieldDecl  /* R117 */
    { $$ = cons($1, NIL); };
fieldDecl: vars TK_COLONCOLON forallType  /* R118 */
    { $$ = pair(rev($1), $3); };
fieldDecl: vars TK_COLONCOLON type  /* R119 */
    { $$ = pair(rev($1), $3); };
newConstr: con argType  /* R120 */
    { $$ = cons(pair($1, $2), NIL); };
newConstr: con polyType  /* R121 */
    { $$ = cons(pair($1, $2), NIL); };
optDeriving: %empty  /* R122 */
    { $$ = NIL; };
optDeriving: TK_DERIVING TK_CONID  /* R123 */
    { $$ = cons($2, NIL); };
optDeriving: TK_DERIVING '(' optDerivClasses ')'  /* R124 */
    { $$ = $3; };
optDerivClasses: %empty  /* R125 */
    { $$ = NIL; };
optDerivClasses: derivClasses  /* R126 */
    { $$ = rev($1); };
derivClasses: derivClasses ',' TK_CONID  /* R127 */
    { $$ = cons($3, $1); };
derivClasses: TK_CONID  /* R128 */
    { $$ = cons($1, NIL); };
topDecl: TK_PRIMITIVE primEntries TK_COLONCOLON sigType  /* R129 */
    { primDefn($1, $2, $4); };
primEntries: primEntries ',' primEntry  /* R130 */
    { $$ = cons($3, $1); };
primEntries: primEntry  /* R131 */
    { $$ = cons($1, NIL); };
primEntries: error  /* R132 */
    { reportSyntaxError("primitive defn"); };
primEntry: var TK_STRINGLIT  /* R133 */
    { $$ = pair($1, $2); };
primEntry: var;  /* R134 */
topDecl: TK_CLASS classHead optWhere  /* R135 */
    { classDefn(intOf($1), $2, $3); };
topDecl: TK_INSTANCE instanceHead optWhere  /* R136 */
    { instDefn(intOf($1), $2, $3); };
topDecl: TK_DEFAULT '(' optDefaultTypes ')'  /* R137 */
    { defaultDefn(intOf($1), $3); };
classHead: context TK_IMPLIES conType  /* R138 */
    { $$ = pair($1, checkClassExpr($3)); };
classHead: conType  /* R139 */
    { $$ = pair(NIL, checkClassExpr($1)); };
instanceHead: context TK_IMPLIES conType  /* R140 */
    { $$ = pair($1, checkClassExpr($3)); };
instanceHead: conType  /* R141 */
    { $$ = pair(NIL, checkClassExpr($1)); };
optDefaultTypes: %empty  /* R142 */
    { $$ = NIL; };
optDefaultTypes: defaultTypes  /* R143 */
    { $$ = rev($1); };
defaultTypes: defaultTypes ',' type  /* R144 */
    { $$ = cons($3, $1); };
defaultTypes: type  /* R145 */
    { $$ = cons($1, NIL); };

/* ------------------------------------------------ types and contexts */

sigType: context TK_IMPLIES sigFunType  /* R146 */
    { $$ = pair(TAG_QUALIFIED_TYPE, pair($1, $3)); };
sigType: sigFunType;  /* R147 */
sigFunType: polyType TK_RARROW sigFunType  /* R148 */
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: varAppType TK_RARROW sigFunType  /* R149 */
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: conType TK_RARROW sigFunType  /* R150 */
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: appType;  /* R151 */
forallType: TK_FORALL forallVars '.' qualType  /* R152 */
    { $$ = pair(TAG_FORALL, pair(rev($2), $4)); };
forallType: polyType;  /* R153 */
polyType: '(' forallType ')'  /* R154 */
    { $$ = $2; };
forallVars: forallVars ',' varId  /* R155 */
    { $$ = cons($3, $1); };
forallVars: varId  /* R156 */
    { $$ = cons($1, NIL); };
qualType: context TK_IMPLIES type  /* R157 */
    { $$ = pair(TAG_QUALIFIED_TYPE, pair($1, $3)); };
qualType: type;  /* R158 */
context: '(' ')'  /* R159 */
    { $$ = NIL; };
context: conType  /* R160 */
    { $$ = cons(checkClassExpr($1), NIL); };
context: '(' conType ')'  /* R161 */
    { $$ = cons(checkClassExpr($2), NIL); };
context: '(' conTypes ')'  /* R162 */
    { $$ = checkContextClasses(revOnto($2, NIL)); };   /* a context is kept in source order */
context: lacksPred  /* R163 */
    { $$ = cons($1, NIL); };
context: '(' lacksPreds ')'  /* R164 */
    { $$ = checkContextClasses(revOnto($2, NIL)); };
lacksPred: varId '\\' varId  /* R165 */
    { $$ = pair(mkExt(snd($3)), $1); };
lacksPreds: conTypes ',' lacksPred  /* R166 */
    { $$ = cons($3, $1); };
lacksPreds: lacksPreds ',' conType  /* R167 */
    { $$ = cons($3, $1); };
lacksPreds: lacksPreds ',' lacksPred  /* R168 */
    { $$ = cons($3, $1); };
lacksPreds: conType ',' lacksPred  /* R169 */
    { $$ = cons($3, cons($1, NIL)); };
lacksPreds: lacksPred  /* R170 */
    { $$ = cons($1, NIL); };
type: nonConType;  /* R171 */
type: conType;  /* R172 */
nonConType: varAppType;  /* R173 */
nonConType: varAppType TK_RARROW type  /* R174 */
    { $$ = pair(pair(typeArrow, $1), $3); };
nonConType: conType TK_RARROW type  /* R175 */
    { $$ = pair(pair(typeArrow, $1), $3); };
nonConType: error  /* R176 */
    { reportSyntaxError("type expression"); };
appType: varAppType;  /* R177 */
appType: conType;  /* R178 */
varAppType: varAppType argType  /* R179 */
    { $$ = pair($1, $2); };
varAppType: atomicType;  /* R180 */
conType: conType argType  /* R181 */
    { $$ = pair($1, $2); };
conType: TK_CONID;  /* R182 */
argType: atomicType;  /* R183 */
argType: TK_CONID;  /* R184 */
atomicType: varId;  /* R185 */
atomicType: '(' ')'  /* R186 */
    { $$ = typeUnit; };
atomicType: '(' TK_RARROW ')'  /* R187 */
    { $$ = typeArrow; };
atomicType: '(' nonConType ')'  /* R188 */
    { $$ = $2; };
atomicType: '(' conType ')'  /* R189 */
    { $$ = $2; };
atomicType: '(' commas ')'  /* R190 */
    { $$ = $2; };
atomicType: '(' conTypes ')'  /* R191 */
    { $$ = makeTuple($2); };
atomicType: '(' tupleTypes ')'  /* R192 */
    { $$ = makeTuple($2); };
atomicType: '(' rowFieldTypes ')'  /* R193 */
    { $$ = revOnto($2, typeNoRow); };
atomicType: '(' rowFieldTypes '|' type ')'  /* R194 */
    { $$ = revOnto($2, $4); };
atomicType: '[' type ']'  /* R195 */
    { $$ = pair(typeList, $2); };
atomicType: '[' ']'  /* R196 */
    { $$ = typeList; };
atomicType: '_'  /* R197 */
    { $$ = pair(TAG_VARID, inventText()); };
commas: commas ','  /* R198 */
    { $$ = widerTuple($1); };
commas: ','  /* R199 */
    { $$ = mkTuple(2); };
conTypes: conTypes ',' conType  /* R200 */
    { $$ = cons($3, $1); };
conTypes: conType ',' conType  /* R201 */
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: nonConType ',' type  /* R202 */
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: conType ',' nonConType  /* R203 */
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: conTypes ',' nonConType  /* R204 */
    { $$ = cons($3, $1); };
tupleTypes: tupleTypes ',' type  /* R205 */
    { $$ = cons($3, $1); };
rowFieldTypes: rowFieldTypes ',' rowFieldType  /* R206 */
    { $$ = cons($3, $1); };
rowFieldTypes: rowFieldType  /* R207 */
    { $$ = cons($1, NIL); };
rowFieldType: labelVar TK_COLONCOLON type  /* R208 */
    { $$ = pair(mkExt(snd($1)), $3); };

/* ------------------------------------------------ local declarations, right-hand sides and names */

declBlock: '{' optDecls close  /* R209 */
    { $$ = $2; };
optDecls: %empty  /* R210 */
    { $$ = NIL; };
optDecls: ';'  /* R211 */
    { $$ = NIL; };
optDecls: decls;  /* R212 */
optDecls: decls ';';  /* R213 */
decls: decls ';' decl  /* R214 */
    { $$ = cons($3, $1); };
decls: decl  /* R215 */
    { $$ = cons($1, NIL); };
decl: vars TK_COLONCOLON sigType  /* R216 */
    { $$ = pair(SPEC_TYPE_SIGNATURE, pair($2, pair($1, $3))); };
decl: opExp rhs  /* R217 */
    { $$ = pair($1, $2); };
rhs: rhsBody optWhere  /* R218 */
    { $$ = $2 == NIL ? $1 : pair(TAG_LET, pair($2, $1)); };
rhs: error  /* R219 */
    { reportSyntaxError("declaration"); };
rhsBody: '=' exp  /* R220 */
    { $$ = pair($1, $2); };
rhsBody: guardedRhss  /* R221 */
    { $$ = pair(TAG_GUARDED, rev($1)); };
optWhere: TK_WHERE declBlock  /* R222 */
    { $$ = $2; };
optWhere: %empty  /* R223 */
    { $$ = NIL; };
guardedRhss: guardedRhss guardedRhs  /* R224 */
    { $$ = cons($2, $1); };
guardedRhss: guardedRhs  /* R225 */
    { $$ = cons($1, NIL); };
guardedRhs: '|' exp '=' exp  /* R226 */
    { $$ = pair($3, pair($2, $4)); };
vars: vars ',' var  /* R227 */
    { $$ = cons($3, $1); };
vars: var  /* R228 */
    { $$ = cons($1, NIL); };
var: labelVar;  /* R229 */
var: '(' '-' ')'  /* R230 */
    { $$ = minusVarCell; };
labelVar: varId;  /* R231 */
labelVar: '(' TK_VAROP ')'  /* R232 */
    { $$ = $2; };
labelVar: '(' '!' ')'  /* R233 */
    { $$ = bangVarCell; };
labelVar: '(' '.' ')'  /* R234 */
    { $$ = dotVarCell; };
varId: TK_VARID;  /* R235 */
varId: TK_HIDING  /* R236 */
    { $$ = hidingVarCell; };
varId: TK_QUALIFIED  /* R237 */
    { $$ = qualifiedVarCell; };
varId: TK_AS  /* R238 */
    { $$ = asVarCell; };
con: TK_CONID;  /* R239 */
con: '(' TK_CONOP ')'  /* R240 */
    { $$ = $2; };

/* ------------------------------------------------ expressions and patterns */

exp: typedExp;  /* R241 */
exp: error  /* R242 */
    { reportSyntaxError("expression"); };
typedExp: opExp TK_COLONCOLON qualType  /* R243 */
    { $$ = pair(TAG_TYPE_ANNOTATION, pair($1, $3)); };
typedExp: opExp;  /* R244 */
opExp: opChain  /* R245 */
    { $$ = resolveInfix($1); };
opExp: exp10;  /* R246 */
opChain: opChain op '-' exp10  /* R247 */
    { $$ = pair(TAG_NEGATE, pair(pair($2, $1), $4)); };
opChain: opChain op exp10  /* R248 */
    { $$ = pair(pair($2, $1), $3); };
opChain: '-' exp10  /* R249 */
    { $$ = pair(TAG_NEGATE, pair(TAG_OPERATOR_CHAIN, $2)); };
opChain: exp10 op exp10  /* R250 */
    { $$ = pair(pair($2, pair(TAG_OPERATOR_CHAIN, $1)), $3); };
opChain: exp10 op '-' exp10  /* R251 */
    { $$ = pair(TAG_NEGATE, pair(pair($2, pair(TAG_OPERATOR_CHAIN, $1)), $4)); };
exp10: '\\' lambdaPats TK_RARROW exp  /* R252 */
    {
        Cell body = pair($3, $4);
        $$ = pair(TAG_LAMBDA, pair(rev($2), body));
    };
exp10: TK_LET declBlock TK_IN exp  /* R253 */
    { $$ = $2 == NIL ? $4 : pair(TAG_LET, pair($2, $4)); };
exp10: TK_IF exp TK_THEN exp TK_ELSE exp  /* R254 */
    { $$ = pair(TAG_IF, pair($2, pair($4, $6))); };
exp10: TK_CASE exp TK_OF '{' caseAlts close  /* R255 */
    { $$ = pair(TAG_CASE, pair($2, rev($5))); };
exp10: TK_DO '{' stmts close  /* R256 */
    { $$ = pair(TAG_DO, checkDoBlock($3)); };
exp10: appExp;  /* R257 */
lambdaPats: lambdaPats atomExp  /* R258 */
    { $$ = cons($2, $1); };
lambdaPats: atomExp  /* R259 */
    { $$ = cons($1, NIL); };
appExp: appExp atomExp  /* R260 */
    { $$ = pair($1, $2); };
appExp: atomExp;  /* R261 */
atomExp: var;  /* R262 */
atomExp: var '@' atomExp  /* R263 */
    { $$ = pair(TAG_AS_PATTERN, pair($1, $3)); };
atomExp: '~' atomExp  /* R264 */
    { $$ = pair(TAG_LAZY_PATTERN, $2); };
atomExp: '_'  /* R265 */
    { $$ = SPEC_WILDCARD; };
atomExp: con;  /* R266 */
atomExp: con '{' optFieldBinds '}'  /* R267 */
    { $$ = pair(TAG_FIELD_CONSTRUCTION, pair($1, $3)); };
atomExp: atomExp '{' optFieldBinds '}'  /* R268 */
    { $$ = pair(TAG_FIELD_UPDATE, pair($1, pair(NIL, $3))); };
atomExp: '(' ')'  /* R269 */
    { $$ = nameUnit; };
atomExp: TK_NUMLIT;  /* R270 */
atomExp: TK_CHARLIT;  /* R271 */
atomExp: TK_STRINGLIT;  /* R272 */
atomExp: TK_REPEAT;  /* R273 */
atomExp: '(' exp ')'  /* R274 */
    { $$ = $2; };
atomExp: '(' commaExps ')'  /* R275 */
    { $$ = makeTuple($2); };
atomExp: '(' recordFields ')'  /* R276 */
    { $$ = revOnto($2, nameNoRec); };
atomExp: '(' recordFields '|' exp ')'  /* R277 */
    { $$ = revOnto($2, $4); };
atomExp: TK_SELECTOR;  /* R278 */
atomExp: '[' listBody ']'  /* R279 */
    { $$ = $2; };
atomExp: '(' exp10 op ')'  /* R280 */
    { $$ = pair($3, $2); };
atomExp: '(' varOp atomExp ')'  /* R281 */
    { $$ = pair(pair(nameFlip, $2), $3); };
atomExp: '(' conOp atomExp ')'  /* R282 */
    { $$ = pair(pair(nameFlip, $2), $3); };
atomExp: '(' commas ')'  /* R283 */
    { $$ = $2; };
commaExps: commaExps ',' exp  /* R284 */
    { $$ = cons($3, $1); };
commaExps: exp ',' exp  /* R285 */
    { $$ = cons($3, cons($1, NIL)); };
recordFields: recordFields ',' recordField  /* R286 */
    { $$ = cons($3, $1); };
recordFields: recordField  /* R287 */
    { $$ = cons($1, NIL); };
recordField: labelVar '=' exp  /* R288 */
    { $$ = pair(mkExt(snd($1)), $3); };
caseAlts: altList;  /* R289 */
caseAlts: altList ';';  /* R290 */
altList: altList ';' alt  /* R291 */
    { $$ = cons($3, $1); };
altList: alt  /* R292 */
    { $$ = cons($1, NIL); };
alt: opExp altRhs optWhere  /* R293 */
    { $$ = pair($1, $3 == NIL ? $2 : pair(TAG_LET, pair($3, $2))); };
altRhs: guardedAlts  /* R294 */
    { $$ = pair(TAG_GUARDED, rev($1)); };
altRhs: TK_RARROW exp  /* R295 */
    { $$ = pair($1, $2); };
altRhs: error  /* R296 */
    { reportSyntaxError("case expression"); };
guardedAlts: guardedAlts guardedAlt  /* R297 */
    { $$ = cons($2, $1); };
guardedAlts: guardedAlt  /* R298 */
    { $$ = cons($1, NIL); };
guardedAlt: '|' opExp TK_RARROW exp  /* R299 */
    { $$ = pair($3, pair($2, $4)); };
stmts: stmtList ';';  /* R300 */
stmts: stmtList;  /* R301 */
stmtList: stmtList ';' stmt  /* R302 */
    { $$ = cons($3, $1); };
stmtList: stmt  /* R303 */
    { $$ = cons($1, NIL); };
stmt: typedExp TK_LARROW exp  /* R304 */
    { $$ = pair(TAG_GENERATOR, pair($1, $3)); };
stmt: TK_LET declBlock  /* R305 */
    { $$ = pair(TAG_LET_QUALIFIER, $2); };
stmt: TK_IF exp  /* R306 */
    { $$ = pair(TAG_GUARD_QUALIFIER, $2); };
stmt: typedExp  /* R307 */
    { $$ = pair(TAG_DO_EXPRESSION, $1); };
optFieldBinds: %empty  /* R308 */
    { $$ = NIL; };
optFieldBinds: fieldBinds  /* R309 */
    { $$ = rev($1); };
fieldBinds: fieldBinds ',' fieldBind  /* R310 */
    { $$ = cons($3, $1); };
fieldBinds: fieldBind  /* R311 */
    { $$ = cons($1, NIL); };
fieldBind: var;  /* R312 */
fieldBind: var '=' exp  /* R313 */
    { $$ = pair($1, $3); };
listBody: %empty  /* R314 */
    { $$ = nameNil; };
listBody: exp  /* R315 */
    { $$ = pair(TAG_LIST, cons($1, NIL)); };
listBody: commaExps  /* R316 */
    { $$ = pair(TAG_LIST, rev($1)); };
listBody: exp '|' quals  /* R317 */
    { $$ = pair(TAG_COMPREHENSION, pair($1, rev($3))); };
listBody: exp TK_DOTDOT exp  /* R318 */
    { $$ = pair(pair(nameFromTo, $1), $3); };
listBody: exp ',' exp TK_DOTDOT  /* R319 */
    { $$ = pair(pair(nameFromThen, $1), $3); };
listBody: exp TK_DOTDOT  /* R320 */
    { $$ = pair(nameFrom, $1); };
listBody: exp ',' exp TK_DOTDOT exp  /* R321 */
    { $$ = pair(pair(pair(nameFromThenTo, $1), $3), $5); };
quals: quals ',' qual  /* R322 */
    { $$ = cons($3, $1); };
quals: qual  /* R323 */
    { $$ = cons($1, NIL); };
qual: exp TK_LARROW exp  /* R324 */
    { $$ = pair(TAG_GENERATOR, pair($1, $3)); };
qual: exp  /* R325 */
    { $$ = pair(TAG_GUARD_QUALIFIER, $1); };
qual: TK_LET declBlock  /* R326 */
    { $$ = pair(TAG_LET_QUALIFIER, $2); };

/* ------------------------------------------------ the layout rule's error rules */

implicitOpen: error  /* R327 */
    {
        implicitOpen();
        yyerrok;
    };
close: '}';  /* R328 */
close: error  /* R329 */
    {
        yyerrok;
        $$ = implicitClose();
    };

%%

// ------------------------------------------------ helpers of the actions

// Whether a grammar symbol owns an entry on the cell stack while it is on the value stack.
static bool ownsParseEntry(int symbol) {
    switch (symbol) {
        case YYSYMBOL_TK_EXPR:
        case YYSYMBOL_TK_SCRIPT:
        case YYSYMBOL_YYerror:
        case YYSYMBOL_implicitOpen:
        case YYSYMBOL_fixityDecl:
        case YYSYMBOL_topDecl:
        case YYSYMBOL_start:
            return false;
        default:
            return true;
    }
}

// Whether the cell stack mirrors the value stack exactly (checkParseMirror): one entry for
// every symbol that owns one, holding the symbol's value, then the lookahead's entry.
template <typename State>
static void verifyParseMirror(const State* bottom, const State* top, const Cell* values) {
    int entry = 0;
    for (const State* s = bottom + 1; s <= top; s++) {
        if (!ownsParseEntry(YY_ACCESSING_SYMBOL(*s))) continue;
        if (entry > sp || cellStack[entry] != values[s - bottom]) internal("parse mirror");
        entry++;
    }
    if (yychar >= 0) {
        if (entry > sp || cellStack[entry] != yylval) internal("parse mirror");
        entry++;
    }
    if (entry != sp + 1) internal("parse mirror");
}

// A script without a module header fails on its first token; the error token then opens
// an implicit block at that token's column. Recovery from a later error can pop the parser
// back to the same state, and must not open a block there: that would read the rest of the
// script as a new body and could accept a broken script, so it is a syntax error instead.
static void implicitOpen() {
    if (tokensRead != 1) reportSyntaxError("input");
    pushLayout(tokenColumn);
}

// After a script's imports: when the top level has to load them first, the parse ends here
// with the imports as its one value (the caller reads the script again later).
static bool importsChased() {
    if (!chase(scriptImports)) return false;
    sp = -1;
    push(scriptImports);
    done();
    closeInput();
    return true;
}

// The error token where a block may end closes an implicit block; its value, the column,
// takes the cell-stack place below the lookahead's entry. In an explicit block it is an error.
static Cell implicitClose() {
    if (!inImplicitLayout()) reportSyntaxError("definition");
    popLayout();
    return mkInt(currentColumn);
}

// The generated token numbers are the reader's.
static_assert(BISON_TK_EXPR == TK_EXPR && BISON_TK_SCRIPT == TK_SCRIPT && BISON_TK_CASE == TK_CASE);
static_assert(BISON_TK_OF == TK_OF && BISON_TK_DATA == TK_DATA && BISON_TK_TYPE == TK_TYPE);
static_assert(BISON_TK_IF == TK_IF && BISON_TK_THEN == TK_THEN && BISON_TK_ELSE == TK_ELSE);
static_assert(BISON_TK_WHERE == TK_WHERE && BISON_TK_LET == TK_LET && BISON_TK_IN == TK_IN);
static_assert(BISON_TK_INFIX == TK_INFIX && BISON_TK_INFIXL == TK_INFIXL && BISON_TK_INFIXR == TK_INFIXR);
static_assert(BISON_TK_PRIMITIVE == TK_PRIMITIVE && BISON_TK_NEWTYPE == TK_NEWTYPE);
static_assert(BISON_TK_DEFAULT == TK_DEFAULT && BISON_TK_DERIVING == TK_DERIVING && BISON_TK_DO == TK_DO);
static_assert(BISON_TK_CLASS == TK_CLASS && BISON_TK_INSTANCE == TK_INSTANCE && BISON_TK_REPEAT == TK_REPEAT);
static_assert(BISON_TK_FORALL == TK_FORALL && BISON_TK_VAROP == TK_VAROP && BISON_TK_VARID == TK_VARID);
static_assert(BISON_TK_NUMLIT == TK_NUMLIT && BISON_TK_CHARLIT == TK_CHARLIT && BISON_TK_STRINGLIT == TK_STRINGLIT);
static_assert(BISON_TK_CONOP == TK_CONOP && BISON_TK_CONID == TK_CONID && BISON_TK_SELECTOR == TK_SELECTOR);
static_assert(BISON_TK_COLONCOLON == TK_COLONCOLON && BISON_TK_DOTDOT == TK_DOTDOT);
static_assert(BISON_TK_LARROW == TK_LARROW && BISON_TK_RARROW == TK_RARROW && BISON_TK_IMPLIES == TK_IMPLIES);
static_assert(BISON_TK_MODULE == TK_MODULE && BISON_TK_IMPORT == TK_IMPORT && BISON_TK_HIDING == TK_HIDING);
static_assert(BISON_TK_QUALIFIED == TK_QUALIFIED && BISON_TK_AS == TK_AS);
static_assert(BISON_YYerror == 256 && BISON_YYEOF == 0);
