#include "util/bracket_label.h"

#include <utility>

#include "util/text_ops.h"

namespace qv {

// A missing bracket gives FindText's -1, which the length arithmetic below turns into
// "keep nothing in front" and "keep everything behind", so no special case is needed.
// The address is assigned last because `label` may view the caller's `address`.
std::string SplitBracketLabel(std::string_view label, std::string& address) {
  int32_t close = FindText(label, "]");
  std::string head = LeftText(label, close - 1);
  int32_t open = FindText(head, "[");
  std::string name = RightText(head, TextLength(head) - open);
  std::string rest = RightText(label, TextLength(label) - close);
  address = std::move(rest);
  return name;
}

}  // namespace qv
