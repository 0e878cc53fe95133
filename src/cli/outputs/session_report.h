// The session report's page from the terminal edition: the report command and --report.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/diagnosis.h"
#include "report/write_report.h"

namespace qv::cli {

// WriteSessionReport with the time of writing filled in.
ReportResult WriteReport(std::string_view directory, std::string_view output,
                         const DiagnosisOptions& options,
                         const std::array<std::string, 2>& addresses,
                         std::string_view thresholdSource = "本次测试的设置");

// --report: the session's page, written at its stop from its log directory (empty without
// logging). Either its path or what kept it from being written; texts are GBK.
struct StopReport {
  bool written = false;
  std::string path;     // when written
  std::string problem;  // when not
};
StopReport WriteReportAtStop(std::string_view logDirectory, const DiagnosisOptions& options,
                             const std::array<std::string, 2>& addresses);

}  // namespace qv::cli
