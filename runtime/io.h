// The I/O monad: the driver that runs a program, its continuations, and the console, handle, file and I/O-error primitives.
//
// An action of n source arguments is a primitive of arity n + 2: in its frame at b the success
// continuation lies in slot b + 1, the failure continuation in b + 2 and the source arguments
// above them, the last one lowest. An action ends by making its root `succ v` or `fail e`.
#pragma once

#include <cstdio>

// ---------------------------------------------------------------- the driver

// Runs the I/O program on top of the control stack (the top level calls it once the graph of
// an IO () expression is built): single unechoed keys, the program applied to _uncaught and
// _done, evaluated under a catch. A failure ends the command with "Program execution".
void ioExecute();

void primUncaughtIO(int b);   // _uncaught e: reports the error e and ends the command
void primDoneIO(int b);       // _done x: the program has finished

// ---------------------------------------------------------------- the monad

void primLunitIO(int b);   // raise x
void primRunitIO(int b);   // return x
void primRbindIO(int b);   // m >>= k
void primLbindIO(int b);   // catch m k
void primPassIO(int b);    // _pass k fail succ x: k x fail succ

// ---------------------------------------------------------------- console and handles

void primGetCh(int b);
void primGetChar(int b);
void primHGetChar(int b);
void primPutChar(int b);
void primHPutChar(int b);
void primPutStr(int b);
void primHPutStr(int b);
void primHGetContents(int b);
void primGetContents(int b);
void primHreader(int b);   // _hreader h: the lazy contents of a semi-closed handle
void primOpenFile(int b);
void primStdin(int b);
void primStdout(int b);
void primStderr(int b);
void primHIsEOF(int b);
void primHFlush(int b);
void primHClose(int b);

// ---------------------------------------------------------------- files

void primReadFile(int b);
void primWriteFile(int b);
void primAppendFile(int b);

// The name in the String of slot k of the frame at b, NUL-terminated in a buffer that the next
// call overwrites; null when the list is longer than model::fileNameLength characters, holds a
// NUL or does not end in []. The list and its characters are evaluated (a failure propagates).
const char* stringToFileName(int b, int k);

// The stream that writeFile or appendFile holds while it writes; null otherwise.
extern std::FILE* writeFileStream;

// ---------------------------------------------------------------- I/O errors

void primUserError(int b);
void primIsUserError(int b);
void primIsIllegalError(int b);
void primIsNeverError(int b);   // isAlreadyExists, isAlreadyInUse, isFullError, isEOFError, isPermissionError
void primIoeGetHandle(int b);
void primIoeGetFileName(int b);

// ---------------------------------------------------------------- control

// The primitives' reset: closes the stream an error or interrupt left open in writeFile.
void ioReset();
