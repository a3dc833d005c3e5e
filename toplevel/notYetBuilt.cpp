// Stand-ins for the modules that are not built yet, so that the command loop runs meanwhile.
//
// Each stand-in is deleted when the real routine lands; what is left here is exactly what
// the interpreter cannot do yet.
#include "toplevel/notYetBuilt.h"

#include "console/console.h"

void notAvailable(const char* what) {
    TextWinPrintf("Sorry, %s is not available yet in this version of Kolu.\n", what);
}
