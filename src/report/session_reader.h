// A session's log directory read back: both flow files streamed side by side in time
// order, into each target's figures, the time axis and the diagnosis. Lines that cannot be
// read are counted and named, never fatal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnosis.h"
#include "core/probe_figures.h"
#include "core/probe_target.h"
#include "report/envelope.h"
#include "report/route_log_reader.h"

namespace qv {

struct TargetFlow : ProbeFigures {
  bool present = false;  // its flow file was found and opened
  std::string refusal;  // GBK, when not: why ("没有找到", "是符号链接，不跟随读取", ...)
  uint64_t probes = 0;
  bool sawStop = false;  // the stop line: the session ended normally
  int64_t firstSecond = 0;
  int64_t lastSecond = 0;  // of the probes in time order
};

// One line that was left out, for the report; texts are GBK.
struct ReadProblem {
  ProbeTarget target = ProbeTarget::Gateway;
  uint64_t lineNumber = 0;
  std::string reason;
};

struct SessionData {
  std::string directory;  // as given
  std::array<TargetFlow, 2> targets;
  std::array<uint64_t, 2> problemCount{};  // per target: lines left out
  std::vector<ReadProblem> problems;       // the first kNamedProblems of them
  Envelope envelope;
  SessionDiagnosis diagnosis;
  DiagnosisOptions options;
  RouteLogData route;  // the route watch's file, when the session has one

  static constexpr size_t kNamedProblems = 50;

  bool HasProbes() const { return targets[0].probes + targets[1].probes > 0; }
};

// The flow file of a target inside a session directory.
std::string FlowFilePath(std::string_view sessionDirectory, ProbeTarget target);

// False when the directory holds neither target's flow file (not a session's directory);
// `message` then says so (GBK).
bool ReadSessionDirectory(std::string_view directory, const DiagnosisOptions& options,
                          SessionData& data, std::string& message);

}  // namespace qv
