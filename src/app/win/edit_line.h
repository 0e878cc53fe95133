// Where a one-line text sits in an edit box. A single-line edit box draws its text at the top
// of its client area; a multi-line one draws inside a formatting rectangle that can be placed
// anywhere in it, which lets the text stand on the same line as a label beside the box.
#pragma once

#include <windows.h>

namespace qv::app {

// The height of a line of text in `window`'s font: the cell height that its text is laid out
// and centred with.
int FontLineHeight(HWND window);

// Moves the line of the multi-line edit box `edit` so that its text cell starts at the screen
// row `screenTop` (kept inside the box), over the box's whole width. The box must not change
// size or font afterwards: either resets the line to the top.
void PlaceEditLine(HWND edit, int screenTop);

// The screen row where a label with SS_CENTERIMAGE starts its one line of text.
int CentredLabelTextTop(HWND label);

}  // namespace qv::app
