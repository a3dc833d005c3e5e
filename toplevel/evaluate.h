// Evaluation of the expression typed at the prompt and the information commands.
#pragma once

// Ends the output of an evaluation: a newline when the value's output is open and, with
// toggle s, the statistics line. Does nothing when no evaluation output is open.
void endOutputLine();
void forgetOutputLine();   // a jump back to the command loop drops any pending output state

void evalCommand();    // an expression line
void typeCommand();    // :type
void namesCommand();   // :names
void infoCommand();    // :info
