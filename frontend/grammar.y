/* The grammar of scripts and of expressions typed at the prompt, with the parser driver's set-up.
 *
 * bison turns this file into an LALR(1) parser (the yacc.c skeleton, compiled as C++) with
 * its default reductions, which the layout rule's error rules rely on, and no lookahead
 * correction.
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

#include "frontend/layout.h"
#include "frontend/source.h"
#include "frontend/tokens.h"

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
#include "runtime/primitives.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/wellKnown.h"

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

start: TK_EXPR exp optWhere
    { inputExpr = $3 == NIL ? $2 : pair(TAG_LET, pair($3, $2)); };
start: TK_SCRIPT script
    { valDefns = $2; };
start: error
    { reportSyntaxError("input"); };
script: implicitOpen moduleBody close
    { $$ = $2; };
script: modules;
modules: modules moduleDefn
    { $$ = appendOnto($2, $1); };
modules: moduleDefn;
moduleDefn: TK_MODULE moduleName optExports TK_WHERE '{' moduleBody close
    { $$ = $6; };
moduleDefn: TK_MODULE error
    { reportSyntaxError("module definition"); };
moduleName: TK_CONID;
moduleName: TK_VARID;
moduleName: TK_STRINGLIT;
moduleBody: optTopDecls;
moduleBody: fixityDecls ';' optTopDecls
    { $$ = $3; };
moduleBody: importDecls importsDone
    { $$ = NIL; };
moduleBody: importDecls ';' importsDone optTopDecls
    { $$ = $4; };
moduleBody: importDecls ';' importsDone fixityDecls ';' optTopDecls
    { $$ = $6; };
optExports: %empty
    { $$ = NIL; };
optExports: '(' exports ')'
    { $$ = NIL; };
optExports: '(' exports ',' ')'
    { $$ = NIL; };
exports: exports ',' export
    { $$ = NIL; };
exports: export;
export: entity;
export: TK_MODULE moduleName
    { $$ = NIL; };
importDecls: importDecls ';' importDecl
    { scriptImports = cons($3, scriptImports); $$ = NIL; };
importDecls: importDecl
    { scriptImports = cons($1, NIL); $$ = NIL; };
importsDone: %empty
    { if (importsChased()) YYACCEPT; $$ = NIL; };
importDecl: TK_IMPORT moduleName optImportSpec
    { $$ = $2; };
importDecl: TK_IMPORT TK_QUALIFIED moduleName TK_AS moduleName optImportSpec
    { $$ = $3; };
importDecl: TK_IMPORT TK_QUALIFIED moduleName optImportSpec
    { $$ = $3; };
importDecl: TK_IMPORT error
    { reportSyntaxError("import declaration"); };
optImportSpec: %empty
    { $$ = NIL; };
optImportSpec: TK_HIDING '(' optImportList ')'
    { $$ = NIL; };
optImportSpec: '(' optImportList ')'
    { $$ = NIL; };
optImportList: %empty
    { $$ = NIL; };
optImportList: ','
    { $$ = NIL; };
optImportList: importList;
optImportList: importList ',';
importList: importList ',' entity
    { $$ = NIL; };
importList: entity;
entity: var;
entity: TK_CONID;
entity: TK_CONID '(' TK_DOTDOT ')'
    { $$ = NIL; };
entity: TK_CONID '(' optSubordinates ')'
    { $$ = NIL; };
optSubordinates: %empty
    { $$ = NIL; };
optSubordinates: ','
    { $$ = NIL; };
optSubordinates: subordinates;
optSubordinates: subordinates ',';
subordinates: subordinates ',' subordinate
    { $$ = NIL; };
subordinates: subordinate
    { $$ = NIL; };
subordinate: var;
subordinate: con;

/* ------------------------------------------------ fixity declarations and operators */

fixityDecls: fixityDecls ';' fixityDecl
    { $$ = NIL; };
fixityDecls: fixityDecl
    { $$ = NIL; };
fixityDecl: TK_INFIXL optPrecedence fixityOps
    { declareFixities(ASSOC_LEFT, intOf($1), $2, $3); };
fixityDecl: TK_INFIXR optPrecedence fixityOps
    { declareFixities(ASSOC_RIGHT, intOf($1), $2, $3); };
fixityDecl: TK_INFIX optPrecedence fixityOps
    { declareFixities(ASSOC_NONE, intOf($1), $2, $3); };
optPrecedence: TK_NUMLIT
    { $$ = checkPrecedence($1); };
optPrecedence: %empty
    { $$ = mkInt(9); };
fixityOps: fixityOps ',' op
    { $$ = cons($3, $1); };
fixityOps: op
    { $$ = cons($1, NIL); };
op: varOp;
op: conOp;
op: '-'
    { $$ = minusVarCell; };
varOp: TK_VAROP;
varOp: '!'
    { $$ = bangVarCell; };
varOp: '.'
    { $$ = dotVarCell; };
varOp: '`' varId '`'
    { $$ = $2; };
conOp: TK_CONOP;
conOp: '`' TK_CONID '`'
    { $$ = $2; };

/* ------------------------------------------------ top-level declarations */

optTopDecls: %empty
    { $$ = NIL; };
optTopDecls: ';'
    { $$ = NIL; };
optTopDecls: topDecls;
optTopDecls: topDecls ';';
topDecls: topDecls ';' topDecl;
topDecls: topDecls ';' decl
    { $$ = cons($3, $1); };
topDecls: topDecl
    { $$ = NIL; };
topDecls: decl
    { $$ = cons($1, NIL); };
topDecl: TK_TYPE typeLhs '=' type
    { tyconDefn(intOf($3), $2, $4, TYCON_SYNONYM); };
topDecl: TK_TYPE typeLhs '=' type TK_IN restrictionList
    { tyconDefn(intOf($3), $2, pair($4, $6), TYCON_SYNONYM_RESTRICTED); };
topDecl: TK_DATA conType '=' constrs optDeriving
    { tyconDefn(intOf($3), checkTypeLhs($2), pair(rev($4), $5), TYCON_DATATYPE); };
topDecl: TK_DATA context TK_IMPLIES typeLhs '=' constrs optDeriving
    { tyconDefn(intOf($5), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, rev($6))), $7), TYCON_DATATYPE); };
topDecl: TK_DATA conType
    { tyconDefn(intOf($1), checkTypeLhs($2), pair(NIL, NIL), TYCON_DATATYPE); };
topDecl: TK_DATA context TK_IMPLIES typeLhs
    { tyconDefn(intOf($1), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, NIL)), NIL), TYCON_DATATYPE); };
topDecl: TK_NEWTYPE conType '=' newConstr optDeriving
    { tyconDefn(intOf($3), checkTypeLhs($2), pair($4, $5), TYCON_NEWTYPE); };
topDecl: TK_NEWTYPE context TK_IMPLIES typeLhs '=' newConstr optDeriving
    { tyconDefn(intOf($5), $4, pair(pair(TAG_QUALIFIED_TYPE, pair($2, $6)), $7), TYCON_NEWTYPE); };
typeLhs: typeLhs varId
    { $$ = pair($1, $2); };
typeLhs: TK_CONID;
typeLhs: error
    { reportSyntaxError("type defn lhs"); };
restrictionList: restrictionList ',' restrictionEntry
    { $$ = cons($3, $1); };
restrictionList: restrictionEntry
    { $$ = cons($1, NIL); };
restrictionEntry: var TK_COLONCOLON sigType
    { $$ = pair(SPEC_TYPE_SIGNATURE, pair($2, pair(cons($1, NIL), $3))); };
restrictionEntry: var;
constrs: constrs '|' constr
    { $$ = cons($3, $1); };
constrs: constr
    { $$ = cons($1, NIL); };
constr: '!' appType conOp conOperand
    { $$ = pair(pair($3, pair(TAG_STRICT, $2)), $4); };
constr: varAppType conOp conOperand
    { $$ = pair(pair($2, $1), $3); };
constr: conType conOp conOperand
    { $$ = pair(pair($2, $1), $3); };
constr: polyType conOp conOperand
    { $$ = pair(pair($2, $1), $3); };
constr: conType;
constr: strictConType;
constr: polyConType;
constr: con '{' fieldDecls '}'
    { $$ = pair(TAG_LABELLED_FIELDS, pair($1, rev($3))); };
constr: error
    { reportSyntaxError("data type definition"); };
strictConType: conType '!' argType
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
strictConType: strictConType '!' argType
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
strictConType: strictConType argType
    { $$ = pair($1, $2); };
polyConType: conType polyType
    { $$ = pair($1, $2); };
polyConType: strictConType polyType
    { $$ = pair($1, $2); };
polyConType: polyConType polyType
    { $$ = pair($1, $2); };
polyConType: polyConType argType
    { $$ = pair($1, $2); };
polyConType: polyConType '!' argType
    { $$ = pair($1, pair(TAG_STRICT, $3)); };
conOperand: '!' appType
    { $$ = pair(TAG_STRICT, $2); };
conOperand: appType;
conOperand: polyType;
fieldDecls: fieldDecls ',' fieldDecl
    { $$ = cons($3, $1); };
fieldDecls: fieldDecl
    { $$ = cons($1, NIL); };
fieldDecl: vars TK_COLONCOLON forallType
    { $$ = pair(rev($1), $3); };
fieldDecl: vars TK_COLONCOLON type
    { $$ = pair(rev($1), $3); };
newConstr: con argType
    { $$ = cons(pair($1, $2), NIL); };
newConstr: con polyType
    { $$ = cons(pair($1, $2), NIL); };
optDeriving: %empty
    { $$ = NIL; };
optDeriving: TK_DERIVING TK_CONID
    { $$ = cons($2, NIL); };
optDeriving: TK_DERIVING '(' optDerivClasses ')'
    { $$ = $3; };
optDerivClasses: %empty
    { $$ = NIL; };
optDerivClasses: derivClasses
    { $$ = rev($1); };
derivClasses: derivClasses ',' TK_CONID
    { $$ = cons($3, $1); };
derivClasses: TK_CONID
    { $$ = cons($1, NIL); };
topDecl: TK_PRIMITIVE primEntries TK_COLONCOLON sigType
    { primDefn($1, $2, $4); };
primEntries: primEntries ',' primEntry
    { $$ = cons($3, $1); };
primEntries: primEntry
    { $$ = cons($1, NIL); };
primEntries: error
    { reportSyntaxError("primitive defn"); };
primEntry: var TK_STRINGLIT
    { $$ = pair($1, $2); };
primEntry: var;
topDecl: TK_CLASS classHead optWhere
    { classDefn(intOf($1), $2, $3); };
topDecl: TK_INSTANCE instanceHead optWhere
    { instDefn(intOf($1), $2, $3); };
topDecl: TK_DEFAULT '(' optDefaultTypes ')'
    { defaultDefn(intOf($1), $3); };
classHead: context TK_IMPLIES conType
    { $$ = pair($1, checkClassExpr($3)); };
classHead: conType
    { $$ = pair(NIL, checkClassExpr($1)); };
instanceHead: context TK_IMPLIES conType
    { $$ = pair($1, checkClassExpr($3)); };
instanceHead: conType
    { $$ = pair(NIL, checkClassExpr($1)); };
optDefaultTypes: %empty
    { $$ = NIL; };
optDefaultTypes: defaultTypes
    { $$ = rev($1); };
defaultTypes: defaultTypes ',' type
    { $$ = cons($3, $1); };
defaultTypes: type
    { $$ = cons($1, NIL); };

/* ------------------------------------------------ types and contexts */

sigType: context TK_IMPLIES sigFunType
    { $$ = pair(TAG_QUALIFIED_TYPE, pair($1, $3)); };
sigType: sigFunType;
sigFunType: polyType TK_RARROW sigFunType
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: varAppType TK_RARROW sigFunType
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: conType TK_RARROW sigFunType
    { $$ = pair(pair(typeArrow, $1), $3); };
sigFunType: appType;
forallType: TK_FORALL forallVars '.' qualType
    { $$ = pair(TAG_FORALL, pair(rev($2), $4)); };
forallType: polyType;
polyType: '(' forallType ')'
    { $$ = $2; };
forallVars: forallVars ',' varId
    { $$ = cons($3, $1); };
forallVars: varId
    { $$ = cons($1, NIL); };
qualType: context TK_IMPLIES type
    { $$ = pair(TAG_QUALIFIED_TYPE, pair($1, $3)); };
qualType: type;
context: '(' ')'
    { $$ = NIL; };
context: conType
    { $$ = cons(checkClassExpr($1), NIL); };
context: '(' conType ')'
    { $$ = cons(checkClassExpr($2), NIL); };
context: '(' conTypes ')'
    { $$ = checkContextClasses(revOnto($2, NIL)); };   /* a context is kept in source order */
context: lacksPred
    { $$ = cons($1, NIL); };
context: '(' lacksPreds ')'
    { $$ = checkContextClasses(revOnto($2, NIL)); };
lacksPred: varId '\\' varId
    { $$ = pair(mkExt(snd($3)), $1); };
lacksPreds: conTypes ',' lacksPred
    { $$ = cons($3, $1); };
lacksPreds: lacksPreds ',' conType
    { $$ = cons($3, $1); };
lacksPreds: lacksPreds ',' lacksPred
    { $$ = cons($3, $1); };
lacksPreds: conType ',' lacksPred
    { $$ = cons($3, cons($1, NIL)); };
lacksPreds: lacksPred
    { $$ = cons($1, NIL); };
type: nonConType;
type: conType;
nonConType: varAppType;
nonConType: varAppType TK_RARROW type
    { $$ = pair(pair(typeArrow, $1), $3); };
nonConType: conType TK_RARROW type
    { $$ = pair(pair(typeArrow, $1), $3); };
nonConType: error
    { reportSyntaxError("type expression"); };
appType: varAppType;
appType: conType;
varAppType: varAppType argType
    { $$ = pair($1, $2); };
varAppType: atomicType;
conType: conType argType
    { $$ = pair($1, $2); };
conType: TK_CONID;
argType: atomicType;
argType: TK_CONID;
atomicType: varId;
atomicType: '(' ')'
    { $$ = typeUnit; };
atomicType: '(' TK_RARROW ')'
    { $$ = typeArrow; };
atomicType: '(' nonConType ')'
    { $$ = $2; };
atomicType: '(' conType ')'
    { $$ = $2; };
atomicType: '(' commas ')'
    { $$ = $2; };
atomicType: '(' conTypes ')'
    { $$ = makeTuple($2); };
atomicType: '(' tupleTypes ')'
    { $$ = makeTuple($2); };
atomicType: '(' rowFieldTypes ')'
    { $$ = revOnto($2, typeNoRow); };
atomicType: '(' rowFieldTypes '|' type ')'
    { $$ = revOnto($2, $4); };
atomicType: '[' type ']'
    { $$ = pair(typeList, $2); };
atomicType: '[' ']'
    { $$ = typeList; };
atomicType: '_'
    { $$ = pair(TAG_VARID, inventText()); };
commas: commas ','
    { $$ = widerTuple($1); };
commas: ','
    { $$ = mkTuple(2); };
conTypes: conTypes ',' conType
    { $$ = cons($3, $1); };
conTypes: conType ',' conType
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: nonConType ',' type
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: conType ',' nonConType
    { $$ = cons($3, cons($1, NIL)); };
tupleTypes: conTypes ',' nonConType
    { $$ = cons($3, $1); };
tupleTypes: tupleTypes ',' type
    { $$ = cons($3, $1); };
rowFieldTypes: rowFieldTypes ',' rowFieldType
    { $$ = cons($3, $1); };
rowFieldTypes: rowFieldType
    { $$ = cons($1, NIL); };
rowFieldType: labelVar TK_COLONCOLON type
    { $$ = pair(mkExt(snd($1)), $3); };

/* ------------------------------------------------ local declarations, right-hand sides and names */

declBlock: '{' optDecls close
    { $$ = $2; };
optDecls: %empty
    { $$ = NIL; };
optDecls: ';'
    { $$ = NIL; };
optDecls: decls;
optDecls: decls ';';
decls: decls ';' decl
    { $$ = cons($3, $1); };
decls: decl
    { $$ = cons($1, NIL); };
decl: vars TK_COLONCOLON sigType
    { $$ = pair(SPEC_TYPE_SIGNATURE, pair($2, pair($1, $3))); };
decl: opExp rhs
    { $$ = pair($1, $2); };
rhs: rhsBody optWhere
    { $$ = $2 == NIL ? $1 : pair(TAG_LET, pair($2, $1)); };
rhs: error
    { reportSyntaxError("declaration"); };
rhsBody: '=' exp
    { $$ = pair($1, $2); };
rhsBody: guardedRhss
    { $$ = pair(TAG_GUARDED, rev($1)); };
optWhere: TK_WHERE declBlock
    { $$ = $2; };
optWhere: %empty
    { $$ = NIL; };
guardedRhss: guardedRhss guardedRhs
    { $$ = cons($2, $1); };
guardedRhss: guardedRhs
    { $$ = cons($1, NIL); };
guardedRhs: '|' exp '=' exp
    { $$ = pair($3, pair($2, $4)); };
vars: vars ',' var
    { $$ = cons($3, $1); };
vars: var
    { $$ = cons($1, NIL); };
var: labelVar;
var: '(' '-' ')'
    { $$ = minusVarCell; };
labelVar: varId;
labelVar: '(' TK_VAROP ')'
    { $$ = $2; };
labelVar: '(' '!' ')'
    { $$ = bangVarCell; };
labelVar: '(' '.' ')'
    { $$ = dotVarCell; };
varId: TK_VARID;
varId: TK_HIDING
    { $$ = hidingVarCell; };
varId: TK_QUALIFIED
    { $$ = qualifiedVarCell; };
varId: TK_AS
    { $$ = asVarCell; };
con: TK_CONID;
con: '(' TK_CONOP ')'
    { $$ = $2; };

/* ------------------------------------------------ expressions and patterns */

exp: typedExp;
exp: error
    { reportSyntaxError("expression"); };
typedExp: opExp TK_COLONCOLON qualType
    { $$ = pair(TAG_TYPE_ANNOTATION, pair($1, $3)); };
typedExp: opExp;
opExp: opChain
    { $$ = resolveInfix($1); };
opExp: exp10;
opChain: opChain op '-' exp10
    { $$ = pair(TAG_NEGATE, pair(pair($2, $1), $4)); };
opChain: opChain op exp10
    { $$ = pair(pair($2, $1), $3); };
opChain: '-' exp10
    { $$ = pair(TAG_NEGATE, pair(TAG_OPERATOR_CHAIN, $2)); };
opChain: exp10 op exp10
    { $$ = pair(pair($2, pair(TAG_OPERATOR_CHAIN, $1)), $3); };
opChain: exp10 op '-' exp10
    { $$ = pair(TAG_NEGATE, pair(pair($2, pair(TAG_OPERATOR_CHAIN, $1)), $4)); };
exp10: '\\' lambdaPats TK_RARROW exp
    {
        Cell body = pair($3, $4);
        $$ = pair(TAG_LAMBDA, pair(rev($2), body));
    };
exp10: TK_LET declBlock TK_IN exp
    { $$ = $2 == NIL ? $4 : pair(TAG_LET, pair($2, $4)); };
exp10: TK_IF exp TK_THEN exp TK_ELSE exp
    { $$ = pair(TAG_IF, pair($2, pair($4, $6))); };
exp10: TK_CASE exp TK_OF '{' caseAlts close
    { $$ = pair(TAG_CASE, pair($2, rev($5))); };
exp10: TK_DO '{' stmts close
    { $$ = pair(TAG_DO, checkDoBlock($3)); };
exp10: appExp;
lambdaPats: lambdaPats atomExp
    { $$ = cons($2, $1); };
lambdaPats: atomExp
    { $$ = cons($1, NIL); };
appExp: appExp atomExp
    { $$ = pair($1, $2); };
appExp: atomExp;
atomExp: var;
atomExp: var '@' atomExp
    { $$ = pair(TAG_AS_PATTERN, pair($1, $3)); };
atomExp: '~' atomExp
    { $$ = pair(TAG_LAZY_PATTERN, $2); };
atomExp: '_'
    { $$ = SPEC_WILDCARD; };
atomExp: con;
atomExp: con '{' optFieldBinds '}'
    { $$ = pair(TAG_FIELD_CONSTRUCTION, pair($1, $3)); };
atomExp: atomExp '{' optFieldBinds '}'
    { $$ = pair(TAG_FIELD_UPDATE, pair($1, pair(NIL, $3))); };
atomExp: '(' ')'
    { $$ = nameUnit; };
atomExp: TK_NUMLIT;
atomExp: TK_CHARLIT;
atomExp: TK_STRINGLIT;
atomExp: TK_REPEAT;
atomExp: '(' exp ')'
    { $$ = $2; };
atomExp: '(' commaExps ')'
    { $$ = makeTuple($2); };
atomExp: '(' recordFields ')'
    { $$ = revOnto($2, nameNoRec); };
atomExp: '(' recordFields '|' exp ')'
    { $$ = revOnto($2, $4); };
atomExp: TK_SELECTOR;
atomExp: '[' listBody ']'
    { $$ = $2; };
atomExp: '(' exp10 op ')'
    { $$ = pair($3, $2); };
atomExp: '(' varOp atomExp ')'
    { $$ = pair(pair(nameFlip, $2), $3); };
atomExp: '(' conOp atomExp ')'
    { $$ = pair(pair(nameFlip, $2), $3); };
atomExp: '(' commas ')'
    { $$ = $2; };
commaExps: commaExps ',' exp
    { $$ = cons($3, $1); };
commaExps: exp ',' exp
    { $$ = cons($3, cons($1, NIL)); };
recordFields: recordFields ',' recordField
    { $$ = cons($3, $1); };
recordFields: recordField
    { $$ = cons($1, NIL); };
recordField: labelVar '=' exp
    { $$ = pair(mkExt(snd($1)), $3); };
caseAlts: altList;
caseAlts: altList ';';
altList: altList ';' alt
    { $$ = cons($3, $1); };
altList: alt
    { $$ = cons($1, NIL); };
alt: opExp altRhs optWhere
    { $$ = pair($1, $3 == NIL ? $2 : pair(TAG_LET, pair($3, $2))); };
altRhs: guardedAlts
    { $$ = pair(TAG_GUARDED, rev($1)); };
altRhs: TK_RARROW exp
    { $$ = pair($1, $2); };
altRhs: error
    { reportSyntaxError("case expression"); };
guardedAlts: guardedAlts guardedAlt
    { $$ = cons($2, $1); };
guardedAlts: guardedAlt
    { $$ = cons($1, NIL); };
guardedAlt: '|' opExp TK_RARROW exp
    { $$ = pair($3, pair($2, $4)); };
stmts: stmtList ';';
stmts: stmtList;
stmtList: stmtList ';' stmt
    { $$ = cons($3, $1); };
stmtList: stmt
    { $$ = cons($1, NIL); };
stmt: typedExp TK_LARROW exp
    { $$ = pair(TAG_GENERATOR, pair($1, $3)); };
stmt: TK_LET declBlock
    { $$ = pair(TAG_LET_QUALIFIER, $2); };
stmt: TK_IF exp
    { $$ = pair(TAG_GUARD_QUALIFIER, $2); };
stmt: typedExp
    { $$ = pair(TAG_DO_EXPRESSION, $1); };
optFieldBinds: %empty
    { $$ = NIL; };
optFieldBinds: fieldBinds
    { $$ = rev($1); };
fieldBinds: fieldBinds ',' fieldBind
    { $$ = cons($3, $1); };
fieldBinds: fieldBind
    { $$ = cons($1, NIL); };
fieldBind: var;
fieldBind: var '=' exp
    { $$ = pair($1, $3); };
listBody: %empty
    { $$ = nameNil; };
listBody: exp
    { $$ = pair(TAG_LIST, cons($1, NIL)); };
listBody: commaExps
    { $$ = pair(TAG_LIST, rev($1)); };
listBody: exp '|' quals
    { $$ = pair(TAG_COMPREHENSION, pair($1, rev($3))); };
listBody: exp TK_DOTDOT exp
    { $$ = pair(pair(nameFromTo, $1), $3); };
listBody: exp ',' exp TK_DOTDOT
    { $$ = pair(pair(nameFromThen, $1), $3); };
listBody: exp TK_DOTDOT
    { $$ = pair(nameFrom, $1); };
listBody: exp ',' exp TK_DOTDOT exp
    { $$ = pair(pair(pair(nameFromThenTo, $1), $3), $5); };
quals: quals ',' qual
    { $$ = cons($3, $1); };
quals: qual
    { $$ = cons($1, NIL); };
qual: exp TK_LARROW exp
    { $$ = pair(TAG_GENERATOR, pair($1, $3)); };
qual: exp
    { $$ = pair(TAG_GUARD_QUALIFIER, $1); };
qual: TK_LET declBlock
    { $$ = pair(TAG_LET_QUALIFIER, $2); };

/* ------------------------------------------------ the layout rule's error rules */

implicitOpen: error
    {
        implicitOpen();
        yyerrok;
    };
close: '}';
close: error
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
