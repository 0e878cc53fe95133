// Makes an edit box an integer entry: typing and pasting take only digits and the minus sign,
// and when the box loses the focus its text becomes NormaliseIntegerText of itself before the
// parent hears EN_KILLFOCUS (so the parent's own lost-focus rule sees the normalised text).
#pragma once

#include <windows.h>

namespace qv::app {

void MakeIntegerEntry(HWND edit);

}  // namespace qv::app
