// The interpreter's main routine, the command loop, the session start and the :set and :cd commands.
#include "toplevel/koluMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/textwin.h"
#include "frontend/parseEntry.h"
#include "frontend/source.h"
#include "platform/executable.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/storage.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/evaluate.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

// ---------------------------------------------------------------- banner

static const char* const banner[] = {
    "   _  _   ____   _      _  _     __________________________________________",
    "  | || | | __ | | |    | || |    Kolu 0.1: Kernel Of a Lazy Universe",
    "  |  --  ||  || | |    | || |    Copyright (c) The Kolu developers,",
    "  |  --  ||__|| | |__  | || |    2026. All rights reserved.",
    "  |_||_| |____| |____| |____|    Report problems to the Kolu issue tracker",
    "  [December 2026]                __________________________________________",
};

static void printBanner() {
    for (const char* line : banner) TextWinPrintf("%s\n", line);
    TextWinPrintf("\n");
}

// ---------------------------------------------------------------- main

void koluMain(int argc, char* argv[]) {
    volatile int frame = 0;   // the upper end of the collector's scan of the native stack
    CStackBase = const_cast<int*>(&frame);
    setNativeStackLimit();               // deep recursion over scripts' trees is an error, not a crash
    consoleStopCommand = breakHandler;   // the Stop key interrupts whatever runs
    printBanner();
    consoleFlush(stdout);
    commandLoop(argc, argv);
    TextWinPrintf("[Leaving Kolu]\n");
    consoleFlush(stdout);
    everybody(CTRL_EXIT);
    consoleClose();
    std::exit(0);
}

// The settings file of the Windows front end supplies these where it exists; the native
// builds have none, so they start from the same values.
void defaultSettings(const char* programPath) {
    setStringOption(prompt, "? ");
    setStringOption(repeatStr, "$$");
    heapSize = model::defaultHeapSize;
    std::string library = bundledLibraryDirectory(programPath);
    setStringOption(koluPath, library.empty() ? nullptr : library.c_str());
    const char* editor = std::getenv("EDITOR");
    if (editor != nullptr && editor[0] != '\0') {
        std::string command = std::string(editor) + " +%d %s";
        setStringOption(koluEdit, command.c_str());
    }
}

// ---------------------------------------------------------------- the command loop

// Types a line into the console's key queue, as if the user had typed it and Return.
static void typeIntoConsole(const char* text) {
    if (hWndText == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) queueKey(hWndText, (unsigned char)*p);
    queueKey(hWndText, key::enter);
}

void commandLoop(int argc, char* argv[]) {
    bool jumped = false;   // control came back to the recovery point
    recoveryPointReady = true;
    for (;;) {
        try {
            breakOn(true);
            while (scriptsLoaded == 0) {
                if (jumped) fatal("Unable to load prelude");
                prepareSession(argc, argv);
                helpHint();
            }
            for (;;) {
                everybody(CTRL_RESET);
                dropModulesFrom(scriptsLoaded - 1);
                currentScript = nullptr;   // an error of this command names no file unless it reads one
                if (pendingWindowAction() != WindowAction::none) {
                    // A window command's load, done here where loading is safe; its errors
                    // come back to this loop like those of a typed command.
                    ConsGCScope scanning(1);
                    runWindowAction(typeIntoConsole);
                    continue;
                }
                consoleInput(prompt);
                int code = readCommand(commandTable, ':', '!');
                switch (code) {
                    case CMD_EDIT: editCommand(); break;
                    case CMD_FIND: findCommand(); break;
                    case CMD_LOAD: loadCommand(); break;
                    case CMD_ALSO: alsoCommand(); break;
                    case CMD_PROJECT: projectCommand(); break;
                    case CMD_RELOAD: reloadCommand(); break;
                    case CMD_EVAL: evaluateLine(); break;
                    case CMD_TYPE: typeCommand(); break;
                    case CMD_HELP: printCommandHelp(); break;
                    case CMD_NAMES: listMatchingNames(); break;
                    case CMD_UNKNOWN: badCommand(); break;
                    case CMD_SET: setCommand(); break;
                    case CMD_QUIT:
                        recoveryPointReady = false;   // nothing may jump here any more
                        return;
                    case CMD_SHELL: shellEsc(readLine()); break;
                    case CMD_CD: changeDirectory(); break;
                    case CMD_INFO: infoCommand(); break;
                    case CMD_GC: {
                        ConsGCScope noScan(0);   // :gc collects only what the roots reach
                        garbageCollect();
                        TextWinPrintf("Garbage collection recovered %d cells\n", cellsRecovered);
                        break;
                    }
                    case CMD_EMPTY: break;
                    default: break;
                }
            }
        } catch (const RecoveryJump&) {
            jumped = true;
            forgetOutputLine();
        }
    }
}

void prepareSession(int argc, char* argv[]) {
    setEditTarget(nullptr, 0);
    forgetProject();
    currentScript = nullptr;
    scriptsLoaded = 0;
    dropScriptsFrom(1);   // slot 0 belongs to the prelude

    const char* project = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "+") == 0 && i + 1 < argc) {
            if (project != nullptr) errorReport(0, "Multiple project filenames on command line");
            project = argv[++i];
        } else if (!applyOption(argv[i])) {
            appendScriptName(argv[i], true);
        }
    }

    std::free(scriptList[0]);
    scriptList[0] = copyString(findPathname(nullptr, "Prelude.hs"));
    everybody(CTRL_INSTALL);   // the heap size is final from here on

    if (project != nullptr) {
        if (scriptCount > 1)
            TextWinFprintf(stderr, "\nUsing project file, ignoring additional filenames\n");
        readProject(project);
    }
    loadScriptsFrom(0);
}

// ---------------------------------------------------------------- :set and :cd

void setCommand() {
    const char* word = readFilename();
    if (word == nullptr) {
        printOptionHelp();
        return;
    }
    for (; word != nullptr; word = readFilename()) {
        if (!applyOption(word)) errorReport(0, "Option string must begin with `+' or `-'");
    }
}

void changeDirectory() {
    const char* dir = readFilename();
    if (dir == nullptr) return;
    if (!changeWorkingDirectory(dir)) errorReport(0, "Unable to change to directory \"%s\"", dir);
}
