// A list box that says so when it is empty: while it holds no line and its note (a label that
// holds the words, shown or hidden by the list's owner) is shown, the list box draws the note's
// text in its own middle. A label can only paint inside its own rectangle, which need not be
// centred on the list; so the note lies under the list box and is never seen itself.
#pragma once

#include <windows.h>

namespace qv::app {

// Puts `note` just under `list` in the Z order and lets the list draw its text. After showing
// or hiding the note, the owner repaints the list (InvalidateRect).
void ShowNoteWhileEmpty(HWND list, HWND note);

}  // namespace qv::app
