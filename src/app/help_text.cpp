/*
 * Builds the help text from a fixed table of lines. HelpText puts "\r\n\r\n" between neighbouring
 * entries, so each CRLF pair leaves the empty even-numbered line that the table's numbering skips;
 * nothing comes before the first entry or after the last.
 */
#include "app/help_text.h"

#include <array>
#include <string_view>

namespace qv::app {
namespace {

// The odd-numbered lines; every even-numbered line is empty.
constexpr std::array<std::string_view, 18> kTextLines = {
    "软件说明：",                                                             // 1
    "1.程序同时检查网关和外网，辅助判断路由是否断流，外网否稳定；",           // 3
    "2.\"平均速度\"：所有ping值的平均值，此平均值不包含丢包情况；",           // 5
    "3.“80ms ≤>0ms   数：”：ping值在80毫秒以内的，",                          // 7
    "   其他的依次类推，当ping值大于5000毫秒或者超时等算作：超时/丢包；",     // 9
    "4.“次数”：一共ping了多少次，",                                           // 11
    "  “丢包”：超时/丢包的百分比，",                                          // 13
    "    “快”：ping值在0-80毫秒的百分比，",                                   // 15
    "    “中”：ping值在80-240毫秒的百分比，",                                 // 17
    "    “缓”：ping值在240-400毫秒的百分比，",                                // 19
    "    “慢”：ping值在400毫秒以上的百分比；",                                // 21
    "5.软件中含有“记录”两个字的选项，是为了记录下网络波动的信息：",           // 23
    "  a.什么时间发生的波动，发生的时长是多少；",                             // 25
    "  b.可以记录ping值过大的数据，也可以记录超时/丢包的数据；",              // 27
    "  c.记录时可以按忽略数量进行时长的判断，例如：",                         // 29
    "    ①记录超时包列表，记录时忽略2条",                                     // 31
    "    ②两个超时包中间如果有两个及以下ping通的包，则认为还是在超时状态；",  // 33
    "    ③两个超时包中间如果有三个及以上ping通的包，则认为超时状态结束；",    // 35
};

}  // namespace

std::string HelpText() {
  std::string text;
  for (std::string_view line : kTextLines) {
    // With the 18 entries this adds 17 separators; an empty result only before the first line
    // means no leading blank line.
    if (!text.empty()) text += "\r\n\r\n";
    text += line;
  }
  return text;
}

}  // namespace qv::app
