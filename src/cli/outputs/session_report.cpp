#include "cli/outputs/session_report.h"

#include "platform/time_format.h"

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

}  // namespace qv::cli
