// Runs the lab tests only inside the client namespace of a with-lab.sh lab.
#include <gtest/gtest.h>

#include <cstdio>

#include "integration/lab.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!qv::lab::InClientNamespace()) {
    std::fprintf(stderr, "not in a lab's client namespace: run me as tests/hosts/with-lab.sh %s\n",
                 argv[0]);
    return 1;
  }
  return RUN_ALL_TESTS();
}
