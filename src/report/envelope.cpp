/*
 * Fills the Envelope's columns: Add finds a sample's column from its offset to the origin, and
 * Halve doubles the column width whenever that column would reach kMaxColumns.
 */
#include "report/envelope.h"

#include <algorithm>

namespace qv {

void EnvelopeCell::Merge(const EnvelopeCell& other) {
  minMs = std::min(minMs, other.minMs);
  maxMs = std::max(maxMs, other.maxMs);
  replies += other.replies;
  losses += other.losses;
  sumMs += other.sumMs;
}

void Envelope::Add(ProbeTarget target, int64_t second, int32_t latencyMs) {
  if (columns_.empty()) origin_ = second;
  if (second < origin_) return;
  // For example, with 1-second columns and origin 0, second 2048 maps to column 2048, so one Halve
  // makes the width 2 and the column 1024.
  size_t column = static_cast<size_t>((second - origin_) / columnSeconds_);
  while (column >= kMaxColumns) {
    Halve();
    column = static_cast<size_t>((second - origin_) / columnSeconds_);
  }
  if (column >= columns_.size()) columns_.resize(column + 1);
  EnvelopeCell& cell = columns_[column][Index(target)];
  // A negative latency counts only as a loss and leaves min, max and sum alone.
  if (latencyMs < 0) {
    ++cell.losses;
    return;
  }
  cell.minMs = std::min(cell.minMs, latencyMs);
  cell.maxMs = std::max(cell.maxMs, latencyMs);
  ++cell.replies;
  cell.sumMs += static_cast<uint64_t>(latencyMs);
}

// Twice as wide columns: each new column is two old ones.
void Envelope::Halve() {
  std::vector<std::array<EnvelopeCell, 2>> merged((columns_.size() + 1) / 2);
  for (size_t i = 0; i < columns_.size(); ++i) {
    for (size_t t = 0; t < 2; ++t) merged[i / 2][t].Merge(columns_[i][t]);
  }
  columns_ = std::move(merged);
  columnSeconds_ *= 2;
}

}  // namespace qv
