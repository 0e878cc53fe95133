// Threads of the terminal edition's own outputs leave Ctrl-C and SIGTERM to the stop-signal
// thread: a stop signal delivered to them would end the process at once.
#pragma once

namespace qv::cli {

void BlockStopSignalsInThisThread();

}  // namespace qv::cli
