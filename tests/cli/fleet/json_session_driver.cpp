// Runs one scripted session with --json output on standard output and logging into the
// directory given, so that a test can hold the events against the session's files.
//   json_session_driver DIR
// Gateway ("gw"): 20, 600, time-out, 30, 600 ms; outer ("ww"): 5, time-out, time-out, 5,
// 7 ms. Both targets record both kinds, threshold 500, nothing ignored; five probes each.
#include <unistd.h>

#include <cstdio>

#include "cli/diagnosis_options.h"
#include "cli/json_session.h"
#include "core/session_fixture.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 64;
  }
  qv::test::ScriptedNetwork net;
  net.script = {{{20, 600, -1, 30, 600}, {5, -1, -1, 5, 7}}};
  qv::SessionServices services = net.services(argv[1]);
  services.probeLimit = 5;
  // Status texts as the system prober gives them, so that GBK texts reach the stream.
  services.prober = [inner = services.prober](std::string& target, std::string_view payload,
                                              qv::EchoReply& reply, std::string& statusText,
                                              const qv::WakeEvent& cancel) {
    const int32_t status = inner(target, payload, reply, statusText, cancel);
    statusText = qv::StatusText(static_cast<uint32_t>(status));
    return status;
  };
  qv::SessionSettings settings;
  settings.gatewayAddress = "gw";
  settings.outerAddress = "ww";
  settings.logging = true;
  const qv::RecordingRules rules{true, 500, 0, true, 0};
  settings.rules = {rules, rules};
  qv::cli::FleetOutputs outputs({"gw", "ww"});
  qv::LiveDiagnosis diagnosis(qv::cli::SessionDiagnosisOptions({rules, rules}));
  outputs.FeedDiagnosis(diagnosis);
  qv::cli::OutputChannel out(STDOUT_FILENO), errors(STDERR_FILENO);
  return qv::cli::RunJsonSession(settings, services, outputs, out, errors, &diagnosis);
}
