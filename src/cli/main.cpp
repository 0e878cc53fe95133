/*
 * Enters the terminal edition, passing the arguments and the build's QV_VERSION to Run, whose
 * result becomes the exit code.
 */
#include "cli/run.h"

int main(int argc, char* argv[]) { return qv::cli::Run(argc, argv, QV_VERSION); }
