// The front end's replaceable system routines and the three-dimensional-controls library looked up at run time.
#include "winui/systemRoutines.h"

// ------------------------------------------------ replaceable routines

static int systemMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    return MessageBoxA(owner, text, caption, style);
}
static BOOL systemHelp(HWND window, const char* file, UINT command, ULONG_PTR data) {
    return WinHelpA(window, file, command, data);
}
static void systemEndProcess(UINT status) { ExitProcess(status); }

// Each pointer starts at its forwarding function, so calls work before any setup. The pointers use
// the default calling convention while the Windows functions are WINAPI, and the forwarders bridge
// the two; a replacement needs the same plain signature.
int (*messageBoxRoutine)(HWND, const char*, const char*, UINT) = systemMessageBox;
BOOL (*helpRoutine)(HWND, const char*, UINT, ULONG_PTR) = systemHelp;
void (*endProcessRoutine)(UINT) = systemEndProcess;

// ------------------------------------------------ three-dimensional controls

namespace {

HMODULE ctl3d = nullptr;
bool ctl3dLooked = false;

FARPROC ctl3dRoutine(const char* name) {
    if (!ctl3dLooked) {
        // Set before the load, so a failed load is remembered too and LoadLibraryA runs once per
        // process, not once per call.
        ctl3dLooked = true;
        ctl3d = LoadLibraryA("CTL3D32.DLL");
    }
    return ctl3d != nullptr ? GetProcAddress(ctl3d, name) : nullptr;
}

using InstanceRoutine = BOOL(WINAPI*)(HINSTANCE);
using PlainRoutine = BOOL(WINAPI*)();

void callWithInstance(const char* name, HINSTANCE instance) {
    // A missing library and a missing export both come back as null and skip the call. The cast
    // must keep WINAPI, or a 32-bit call would unbalance the stack.
    if (FARPROC p = ctl3dRoutine(name)) reinterpret_cast<InstanceRoutine>(reinterpret_cast<void*>(p))(instance);
}

}  // namespace

void ctl3dRegister(HINSTANCE instance) { callWithInstance("Ctl3dRegister", instance); }
void ctl3dAutoSubclass(HINSTANCE instance) { callWithInstance("Ctl3dAutoSubclass", instance); }
void ctl3dUnregister(HINSTANCE instance) { callWithInstance("Ctl3dUnregister", instance); }
void ctl3dColorChange() {
    if (FARPROC p = ctl3dRoutine("Ctl3dColorChange")) reinterpret_cast<PlainRoutine>(reinterpret_cast<void*>(p))();
}
