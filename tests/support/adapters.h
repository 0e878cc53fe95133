// Adapter records for tests that feed scripted adapter lists to the code under test.
#pragma once

#include "platform/adapters.h"

namespace qv::test {

// An adapter with only the fields a gateway choice reads.
inline AdapterInfo Adapter(const char* description, const char* gateway) {
  AdapterInfo a;
  a.description = description;
  a.gateway = gateway;
  return a;
}

}  // namespace qv::test
