// The rules of an integer entry box, apart from its window.
#pragma once

#include <string>
#include <string_view>

namespace qv::app {

// Typing accepts the digits and the minus sign; control characters (backspace, the
// clipboard keys) pass so that editing still works.
bool AcceptsIntegerChar(wchar_t ch);

// The text a box holds after it loses the focus: the decimal form of the integer the text
// begins with (optional blanks, optional minus, digits), limited to the int32 range, or the
// empty text when that integer is 0 or the text begins with no number.
std::string NormaliseIntegerText(std::string_view text);

}  // namespace qv::app
