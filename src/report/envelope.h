// The time axis of a session at a fixed number of columns, however long it ran: per column
// and target the lowest, highest and mean reply and the losses. Built in one pass: the column
// width starts at one second and doubles (neighbours merged) whenever the session outgrows it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/probe_target.h"

namespace qv {

struct EnvelopeCell {
  int32_t minMs = INT32_MAX;
  int32_t maxMs = -1;
  uint32_t replies = 0;
  uint32_t losses = 0;
  uint64_t sumMs = 0;

  void Merge(const EnvelopeCell& other);
};

class Envelope {
 public:
  static constexpr size_t kMaxColumns = 2048;

  // Seconds before the first one added are ignored (the reader keeps time order).
  void Add(ProbeTarget target, int64_t second, int32_t latencyMs);

  bool empty() const { return columns_.empty(); }
  int64_t originSecond() const { return origin_; }
  int64_t columnSeconds() const { return columnSeconds_; }
  size_t columnCount() const { return columns_.size(); }
  const EnvelopeCell& Cell(size_t column, ProbeTarget target) const {
    return columns_[column][Index(target)];
  }

 private:
  void Halve();

  int64_t origin_ = 0;
  int64_t columnSeconds_ = 1;
  std::vector<std::array<EnvelopeCell, 2>> columns_;
};

}  // namespace qv
