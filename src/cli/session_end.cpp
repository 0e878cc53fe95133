/*
 * Gives a terminal session's end its stop callback, its prefixed standard-error lines and its exit
 * code, which is chosen after the last notes are written.
 */
#include "cli/session_end.h"

#include <string>

#include "core/session.h"

namespace qv::cli {

std::function<void()> StopSessionAndOutput(Session& session, OutputChannel& out,
                                           OutputChannel& errors) {
  // Captures by reference, so the session and both channels must outlive every call of the
  // returned function.
  return [&session, &out, &errors] {
    session.RequestStop();
    out.RequestStop();
    errors.RequestStop();
  };
}

void SayOnStandardError(OutputChannel& errors, std::string_view utf8Text) {
  errors.Write("quorvane: " + std::string(utf8Text) + "\n");
}

int FinishSessionOutput(OutputChannel& out, OutputChannel& errors, bool loggingFailed,
                        bool reportNotWritten) {
  if (loggingFailed) SayOnStandardError(errors, kLoggingFailedWarning);
  if (const size_t dropped = out.droppedLength(); dropped > 0) {
    SayOnStandardError(
        errors, std::to_string(dropped) + " bytes of output dropped (" + out.dropReason() + ")");
  }
  // A logging failure outranks an unwritten report, so both together give 3; dropped output never
  // changes the code.
  if (loggingFailed) return kLoggingFailedExit;
  return reportNotWritten ? kReportNotWrittenExit : 0;
}

}  // namespace qv::cli
