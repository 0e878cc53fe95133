/*
 * Lifts the soft limit on open files as far as kDescriptorsWanted and the hard limit allow, and
 * warns only when the limit that holds afterwards is still short.
 */
#include "cli/descriptor_limit.h"

#include <sys/resource.h>

namespace qv::cli {

std::string EnsureDescriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  if (limit.rlim_cur >= kDescriptorsWanted) return {};
  // An unlimited or large enough hard limit allows the full number; a hard limit of 40 caps the
  // request at 40, and the warning then follows.
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kDescriptorsWanted
                            ? kDescriptorsWanted
                            : limit.rlim_max;
  if (wanted > limit.rlim_cur) {
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Reading the limit back lets the check below judge the limit that actually holds, whether or
    // not setrlimit took effect.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= kDescriptorsWanted) return {};
  return "only " + std::to_string(limit.rlim_cur) + " files may be open (ulimit -n); " +
         std::to_string(kDescriptorsWanted) +
         " are needed, so probes and log files may fail from the start";
}

}  // namespace qv::cli
