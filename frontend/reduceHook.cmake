# Inserts the cell-stack step of every reduction into the parser that bison generated.
#
# The grammar's values are mirrored on the cell stack (frontend/grammar.y): after a rule's
# action, PARSE_REDUCED() replaces the entries of the rule's right-hand side by the one entry
# of its value. The yacc.c skeleton offers no hook at that point, so this script puts the call
# just before the reduction pops the value stack, and fails the build when the skeleton's
# reduction step does not look as expected (a newer bison must be checked by hand).
#
# Usage: cmake -DINPUT=<bison output> -DOUTPUT=<parser source> -P reduceHook.cmake
file(READ "${INPUT}" parser)
set(marker "\n  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = yyval;\n")
string(FIND "${parser}" "${marker}" first)
string(FIND "${parser}" "${marker}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "reduceHook: the reduction step of ${INPUT} is not the expected one")
endif()
string(REPLACE "${marker}" "\n  PARSE_REDUCED ();${marker}" parser "${parser}")
file(WRITE "${OUTPUT}" "${parser}")
