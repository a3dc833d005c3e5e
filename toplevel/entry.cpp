// The program entry of the native and console builds: open the console and run the interpreter.
#include "console/console.h"
#include "platform/machine.h"
#include "runtime/config.h"
#include "toplevel/koluMain.h"

#ifdef __SANITIZE_ADDRESS__
// The collector scans the native stack for cells; locals moved off it would be missed.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }
#endif

// Nested evaluation recurses on the native stack: it is made large enough that the control
// stack's limit comes first, and the depth guard catches what still goes deeper.
static int interpreter(int argc, char* argv[]) {
    defaultSettings(argc > 0 ? argv[0] : nullptr);
    consoleOpen(25, 80);
    koluMain(argc, argv);
}

int main(int argc, char* argv[]) { return runWithNativeStack(KOLU_NATIVE_STACK_BYTES, interpreter, argc, argv); }
