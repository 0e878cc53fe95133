// The network-namespace lab around the program under test. tests/hosts/wine-gui.sh runs the
// lab GUI tests under Wine inside a lab's client namespace and carries out their requests to
// the lab (a responder script, a silent router), which a Windows program cannot make itself.
#pragma once

#include <string>

namespace qv::gui::lab {

// The lab's address under this environment name (QV_LAB_RSP_ADDR, ...), or "".
std::string Env(const char* name);

// True only inside a lab's client namespace: the lab client's address is one of this
// machine's own. Outside, no test of this program may send anything.
bool InsideLabClient();

// (Re)starts the lab's responder with this script (tests/hosts/responder.cpp): the first
// request after the call gets the first action. False when it did not start.
bool Responder(const std::string& script);

// Makes a router (r1, r2 or r3) a silent hop, or ends that.
bool Silence(const std::string& node, bool on);

// How many echo requests the lab's responders have seen since the lab was built.
int ResponderRequests();

// True inside the chain of routers of tests/hosts/chain-gui.sh (rather than with-lab.sh's lab).
bool InsideChain();
// Turns one of the chain's faults (tests/hosts/chain-lab.sh: loss-r3, limit-r2, ...) on or off.
bool ChainFault(const std::string& fault, bool on);

}  // namespace qv::gui::lab
