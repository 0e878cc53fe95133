/*
 * Fills a report context with both addresses, where the thresholds came from, and the current
 * time, then hands it to WriteSessionReport. WriteReportAtStop wraps that for a session's stop and
 * turns the result into a StopReport, with a path or a problem text.
 */
#include "cli/outputs/session_report.h"

#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv::cli {

ReportResult WriteReport(std::string_view directory, std::string_view output,
                         const DiagnosisOptions& options,
                         const std::array<std::string, 2>& addresses,
                         std::string_view thresholdSource) {
  ReportContext context;
  context.addresses = addresses;
  context.thresholdSource = thresholdSource;
  context.generatedAt = FormatTime();
  return WriteSessionReport(directory, output, options, context);
}

StopReport WriteReportAtStop(std::string_view logDirectory, const DiagnosisOptions& options,
                             const std::array<std::string, 2>& addresses) {
  // Without a log directory nothing is written.
  if (logDirectory.empty()) return {false, {}, "没有日志目录，不能生成报告（需要 --log）"};
  const ReportResult result =
      WriteReport(logDirectory, "", options, {TrimText(addresses[0]), addresses[1]});
  if (result.status == ReportStatus::Written) return {true, result.path, {}};
  return {false, {}, result.message};
}

}  // namespace qv::cli
