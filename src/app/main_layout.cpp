/*
 * Builds the main window's control table once, in this order: the function area, the gateway panel
 * (target 0), the outer panel (target 1) and the two log boxes. Controls inside a group are
 * written relative to that group's corner and are shifted by it as they are copied out. The group
 * box itself is pushed just before its contents.
 */
#include "app/main_layout.h"

#include "app/window_contract.h"

namespace qv::app {
namespace {

using K = ControlKind;

constexpr int kFunctionsX = 8, kFunctionsY = 8;
// The panels' left edges, indexed by target: 0 is the left panel and 1 the right.
constexpr int kPanelX[2] = {8, 513};
constexpr int kPanelY = 89;

void AddFunctionArea(std::vector<ControlSpec>& out) {
  out.push_back({kIdGroupFunctions, K::Group, "功能区", kFunctionsX, kFunctionsY, 1005, 75});
  const ControlSpec inside[] = {
      {kIdLabelGatewayAddr, K::Label, "IP地址：", 49, 14, 96, 24},
      {kIdComboGateway, K::AddressCombo, "", 104, 17, 192, 20},
      {kIdLabelOuterAddr, K::Label, "外网地址：", 36, 41, 78, 24},
      {kIdComboOuter, K::AddressCombo, "", 104, 44, 192, 22},
      {kIdLabelGatewaySize, K::Label, "包尺寸：", 299, 14, 56, 24},
      {kIdEditGatewaySize, K::IntegerEntry, "32", 348, 17, 40, 22},
      {kIdLabelOuterSize, K::Label, "包尺寸：", 299, 41, 56, 24},
      {kIdEditOuterSize, K::IntegerEntry, "32", 348, 44, 40, 22},
      {kIdCheckLog, K::CheckBox, "记录日志", 413, 24, 88, 32},
      {kIdBtnStart, K::Button, "开始测试", 500, 17, 80, 48},
      {kIdBtnStop, K::Button, "停止测试", 585, 17, 80, 48, true},
      {kIdBtnWindow, K::Button, "悬浮窗", 669, 17, 80, 48, true},
      {kIdBtnTracert, K::Button, "路由追踪", 753, 17, 80, 48},
      {kIdBtnSpeedtest, K::Button, "测速", 837, 17, 80, 48},
      {kIdBtnReadme, K::Button, "程序说明", 921, 17, 80, 48},
  };
  // Each item is copied, so the constant table stays relative. For example, the IP label at (49,
  // 14) is placed at (57, 22).
  for (ControlSpec item : inside) {
    item.x += kFunctionsX;
    item.y += kFunctionsY;
    out.push_back(item);
  }
}

void AddPanel(std::vector<ControlSpec>& out, int target) {
  const char* caption = target == 0 ? "IP或域名测试结果" : "外网测试结果";
  // Only the first two count labels take this width; the other six use a fixed 151.
  int wide = target == 0 ? 152 : 157;  // the first two labels differ by panel
  // Both panels use the same offsets; PanelId(target, offset) turns each offset into the control's
  // ID.
  auto id = [target](int offset) { return PanelId(target, offset); };
  // The group box goes first, at the panel's own corner, with no shift.
  out.push_back({id(kOffGroup), K::Group, caption, kPanelX[target], kPanelY, 500, 240});
  const ControlSpec inside[] = {
      {id(kOffCountLabel0 + 0), K::Label, "80ms ≤≯0ms   数：", 8, 16, wide, 24},
      {id(kOffCount0 + 0), K::CountBox, "0", 150, 16, 60, 24},
      {id(kOffCountLabel0 + 1), K::Label, "160ms≤≯80ms  数：", 261, 18, wide, 24},
      {id(kOffCount0 + 1), K::CountBox, "0", 402, 16, 60, 24},
      {id(kOffCountLabel0 + 2), K::Label, "240ms≤≯160ms 数：", 9, 44, 151, 24},
      {id(kOffCount0 + 2), K::CountBox, "0", 150, 44, 60, 24},
      {id(kOffCountLabel0 + 3), K::Label, "400ms≤≯240ms 数：", 261, 44, 151, 24},
      {id(kOffCount0 + 3), K::CountBox, "0", 402, 44, 60, 24},
      {id(kOffCountLabel0 + 4), K::Label, "640ms≤≯400ms 数：", 9, 72, 151, 24},
      {id(kOffCount0 + 4), K::CountBox, "0", 150, 72, 60, 24},
      {id(kOffCountLabel0 + 5), K::Label, "999ms≤≯640ms 数：", 261, 72, 151, 24},
      {id(kOffCount0 + 5), K::CountBox, "0", 402, 72, 60, 24},
      {id(kOffCountLabel0 + 6), K::Label, "≥1000ms未超时 数：", 9, 101, 151, 24},
      {id(kOffCount0 + 6), K::CountBox, "0", 150, 101, 60, 24},
      {id(kOffCountLabel0 + 7), K::Label, "超时(≥5000ms) 数：", 261, 101, 151, 24},
      {id(kOffCount0 + 7), K::CountBox, "0", 402, 101, 60, 24},
      {id(kOffAnalysis), K::AnalysisBox, "", 6, 129, 490, 47},
      {id(kOffCheckPing), K::CheckBox, "记录ping值大于：", 8, 184, 144, 24},
      {id(kOffEditThreshold), K::CentredIntegerEntry, "500", 132, 183, 36, 24},
      {id(kOffLabelPingMid), K::Label, "ms的时长，记录时忽略        ", 171, 184, 199, 24},
      {id(kOffComboPing), K::ChoiceCombo, "", 314, 184, 40, 20},
      {id(kOffLabelPingEnd), K::Label, "条小ping值", 359, 184, 88, 24},
      {id(kOffBtnPing), K::Button, "查记录", 433, 184, 64, 24, true},
      {id(kOffCheckTimeout), K::CheckBox, "记录超时包", 8, 212, 96, 24},
      {id(kOffLabelTimeoutMid), K::Label, "(ping≥5000ms)时长，记录时忽略        ", 102, 212, 288,
       24},
      {id(kOffComboTimeout), K::ChoiceCombo, "", 314, 212, 40, 20},
      {id(kOffLabelTimeoutEnd), K::Label, "条ping通值", 359, 212, 88, 24},
      {id(kOffBtnTimeout), K::Button, "查记录", 433, 212, 64, 24, true},
  };
  // The second panel's items move 513 across instead of 8, so a relative x of 8 lands at 521.
  for (ControlSpec item : inside) {
    item.x += kPanelX[target];
    item.y += kPanelY;
    out.push_back(item);
  }
}

std::vector<ControlSpec> Build() {
  std::vector<ControlSpec> out;
  AddFunctionArea(out);
  AddPanel(out, 0);
  AddPanel(out, 1);
  // The log boxes sit outside every group and are given in window coordinates, with no shift.
  out.push_back({kIdEditWgLog, K::LogBox, "", 9, 336, 495, 350});
  out.push_back({kIdEditWwLog, K::LogBox, "", 514, 336, 495, 350});
  return out;
}

}  // namespace

const std::vector<ControlSpec>& MainWindowControls() {
  // The vector is built on the first call only. Later calls return the same vector, so IDs and
  // order stay fixed for the whole run.
  static const std::vector<ControlSpec> controls = Build();
  return controls;
}

}  // namespace qv::app
