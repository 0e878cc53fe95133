#include "cli/outputs/session_report.h"

#include "core/diagnosis_text.h"
#include "platform/time_format.h"

namespace qv::cli {

ReportResult WriteReport(std::string_view directory, std::string_view output,
                         const DiagnosisOptions& options,
                         const std::array<std::string, 2>& addresses) {
  ReportContext context;
  context.addresses = addresses;
  context.generatedAt = FormatTime();
  return WriteSessionReport(directory, output, options, context);
}

std::string DiagnosisReportText(const SessionDiagnosis& d) {
  const auto& by = d.lossesBy[Index(ProbeTarget::Outer)];
  std::string text = "== 诊断 ==\r\n" + HeadlineText(d) + "\r\n";
  text += "外网丢包 " + std::to_string(d.OuterLosses()) + " 次: 网关同时丢包 " +
          std::to_string(by[size_t(OtherState::Lost)]) + " 次, 网关变慢 " +
          std::to_string(by[size_t(OtherState::Slow)]) + " 次, 网关正常 " +
          std::to_string(by[size_t(OtherState::Calm)]) + " 次\r\n";
  text += "波动段 " + std::to_string(d.EpisodeCount()) + " 段";
  for (size_t v = 0; v < kVerdictCount; ++v) {
    const uint64_t n = d.episodesBy[0][v] + d.episodesBy[1][v];
    if (n > 0) text += ", " + std::string(VerdictLabel(Verdict(v))) + " " + std::to_string(n);
  }
  return text + "\r\n";
}

}  // namespace qv::cli
