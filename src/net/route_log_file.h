// The route watch's log file, written the same way by both editions: the title line when it
// is made, then each event's lines (route_log_text.h) stamped with the wall-clock time of the
// event. Not locked: the route watch's listener calls never overlap, and the owner closes the
// file only after the watch has stopped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/route_watch_state.h"
#include "platform/fs.h"

namespace qv {

class RouteLogFile {
 public:
  // Makes (or rewrites) the file in `folder`, the outer target's folder of the session's log
  // directory, with its title line. False when it could not be made or written.
  bool Open(const std::string& folder);
  // The event's lines; a failed write is remembered.
  void Write(const RouteEvent& event);
  // A line of its own, stamped now: why the watch cannot probe the route.
  void WriteNote(std::string_view text);
  void Close() { CloseFile(file_); }
  bool failed() const { return failed_; }

 private:
  FileHandle file_;
  bool failed_ = false;
};

// The wall-clock time ("yyyy-MM-dd HH:mm:ss") of a moment of the watch's clock.
std::string WatchStamp(int64_t atMs);

// An outage and its placement as the final report and the Windows program's graph window say
// it: "外网中断 2026-12-18 05:50:12 约20秒  路由1：从第4跳 ...".
std::string OutagePlacementLine(const OutagePlacement& outage);

}  // namespace qv
