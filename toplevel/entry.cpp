// The program entry of the native and console builds: open the console and run the interpreter.
#include "console/console.h"
#include "runtime/config.h"
#include "toplevel/koluMain.h"

int main(int argc, char* argv[]) {
    defaultSettings(argc > 0 ? argv[0] : nullptr);
    consoleOpen(25, 80);
    koluMain(argc, argv);
}
