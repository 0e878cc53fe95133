// A session's report from its log directory to an HTML file that never replaces another.
#pragma once

#include <string>
#include <string_view>

#include "platform/fs.h"
#include "report/report_html.h"
#include "report/session_reader.h"

namespace qv {

enum class ReportStatus {
  Written,
  NotASession,  // the directory is missing or holds no flow file
  WriteFailed,  // no free name, or the disk did not take it
};

struct ReportResult {
  ReportStatus status = ReportStatus::WriteFailed;
  std::string path;     // GBK: the file written
  std::string message;  // GBK: what went wrong
  SessionData data;     // what was read (figures and diagnosis)
};

// "<parent>/<name>-报告.html" for the session directory "<parent>/<name>".
std::string DefaultReportPath(std::string_view sessionDirectory);

// The path itself when free, else "<stem>(2)<ext>", "(3)"... up to (999); the file is
// created (empty) in the same step, so no other writer can take the name in between.
FileHandle CreateFreeFile(std::string_view path, std::string& taken);

// Reads the directory and writes its report to `outputPath` (or the default path when
// empty), under a new name when that one is taken by a file. An `outputPath` that is a
// directory means the default name inside it; one that is a link, a device or a pipe is
// refused. A page the disk did not take whole is removed, never left as if complete.
ReportResult WriteSessionReport(std::string_view sessionDirectory, std::string_view outputPath,
                                const DiagnosisOptions& options, const ReportContext& context);

}  // namespace qv
