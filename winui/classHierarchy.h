// The class-hierarchy window "KoluClassesWindow": opening it, its procedure, and what tests read of it.
#pragma once

#include <windows.h>

#include <string>

#include "toplevel/classLayout.h"

// ---------------------------------------------------------------- the window

extern HWND hWndClasses;   // the open window, null while none is open

// Opens the window beside the active one, or rebuilds the open one from the current class
// table at its place.
void createClassesWindow();
LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- what the window uses

// The drawing of the open window, or null (no window, or its nodes could not be allocated).
const ClassHierarchy* shownClassHierarchy();
// A label's size in the window's label font, on the screen.
LabelSize measureClassLabel(const std::string& label);
// The system's frame, caption and scroll-bar sizes that fitting the window counts.
FrameMetrics classWindowMetrics();
