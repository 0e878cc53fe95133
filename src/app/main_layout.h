// Every control of the main window: kind, ID, text at creation, place and size.
#pragma once

#include <vector>

namespace qv::app {

enum class ControlKind {
  Label,
  Group,
  AddressCombo,  // editable drop-down
  ChoiceCombo,   // drop-down list, not editable
  IntegerEntry,
  CentredIntegerEntry,
  CountBox,
  AnalysisBox,
  CheckBox,
  Button,
  LogBox,
};

struct ControlSpec {
  int id;
  ControlKind kind;
  const char* text;         // GBK
  int x, y, width, height;  // in the main window's client area, at 96 DPI
  bool disabled = false;
};

// In creation order: each group box before the controls inside it.
const std::vector<ControlSpec>& MainWindowControls();

inline constexpr int kMainWindowWidth = 1024;
inline constexpr int kMainWindowHeight = 725;

}  // namespace qv::app
