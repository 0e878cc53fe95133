/*
 * Checks EnsureDescriptors under a lowered RLIMIT_NOFILE. DescriptorLimits saves the current pair,
 * sets the test's soft and hard limits, and puts the saved pair back on destruction; Soft reads
 * the current soft limit back. A soft limit of 16 under a hard limit of 1024 must be raised to
 * kDescriptorsWanted silently, while a hard limit of 20 must produce the explanatory message.
 */
#include "cli/descriptor_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qv::cli {
namespace {

// Sets the limits for the test and puts the old ones back.
class DescriptorLimits {
 public:
  DescriptorLimits(rlim_t soft, rlim_t hard) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit limit{soft, hard};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~DescriptorLimits() { setrlimit(RLIMIT_NOFILE, &old_); }  // raising back needs root
  static rlim_t Soft() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
  }

 private:
  rlimit old_{};
};

TEST(EnsureDescriptors, RaisesALowSoftLimitSilently) {
  DescriptorLimits limits(16, 1024);
  EXPECT_EQ(EnsureDescriptors(), "");
  EXPECT_EQ(DescriptorLimits::Soft(), kDescriptorsWanted);
}

TEST(EnsureDescriptors, SaysWhyWhenTheHardLimitIsTooLow) {
  if (geteuid() != 0) GTEST_SKIP() << "lowering the hard limit could not be undone";
  DescriptorLimits limits(16, 20);
  EXPECT_EQ(EnsureDescriptors(),
            "only 20 files may be open (ulimit -n); 64 are needed, so probes and log files "
            "may fail from the start");
}

}  // namespace
}  // namespace qv::cli
