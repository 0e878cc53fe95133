// What the terminal edition prints when a session has stopped.
#pragma once

#include <array>
#include <string>

#include "cli/screen/terminal_view.h"
#include "core/diagnosis.h"
#include "core/session.h"

namespace qv::cli {

// Per target: the result file's text (bucket report, two empty lines, summary) and the
// average, and with `figures` the statistics beyond the counts; then the four record lists
// as the record list shows them. GBK, CR LF lines.
std::string FinalReportText(const std::array<TargetPicture, 2>& targets, Session& session,
                            const FiguresSnapshot* figures = nullptr);

// The diagnosis figures as lines for the final report (GBK, CR LF).
std::string DiagnosisReportText(const SessionDiagnosis& diagnosis);

}  // namespace qv::cli
