// The route watch's log file as both editions write it: the title, then each event's lines
// stamped with the wall-clock time of the event, every line whole with CR LF; a folder that
// cannot take the file is a failure, not a crash. And the outage's line of the final report
// and the graph window.
#include "net/route_log_file.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "net/route_log_text.h"
#include "net/route_watch.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

const std::regex kStamp("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");

RouteEvent Found(int64_t atMs) {
  RouteEvent event;
  event.kind = RouteEventKind::RouteFound;
  event.atMs = atMs;
  event.route.id = 1;
  event.route.hops = {{1, "10.0.0.1", false}, {2, "203.0.113.9", true}};
  return event;
}

RouteEvent Placed(int64_t startMs, int64_t endMs) {
  RouteEvent event;
  event.kind = RouteEventKind::Placed;
  event.atMs = endMs;
  event.outage = {startMs, endMs, 5, false, 1, {PlacementZone::DestinationOnly, 2}, "203.0.113.9",
                  "10.0.0.1", {{4, 0, 20, 0}, {4, 4, 20, 0}}};
  return event;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(RouteLogFile, TitleThenEachEventsLinesStampedWhole) {
  test::TempDir dir;
  const int64_t now = WatchClockMs();
  const RouteEvent found = Found(now - 30000), placed = Placed(now - 24000, now);
  RouteLogFile file;
  ASSERT_TRUE(file.Open(dir.path()));
  file.Write(found);
  file.Write(placed);
  file.Close();
  EXPECT_FALSE(file.failed());

  const std::string text = ReadWholeFile(dir.Join(kRouteLogFileName));
  const std::string title = std::string(kRouteLogTitle) + "\r\n";
  ASSERT_EQ(text.substr(0, title.size()), title);
  // The stamps as written, then the lines byte for byte around them.
  const std::string foundStamp = text.substr(title.size(), 19);
  const size_t placedAt = title.size() + Joined(RouteEventLines(found, foundStamp, "")).size();
  ASSERT_LT(placedAt + 19, text.size());
  const std::string placedStamp = text.substr(placedAt, 19);
  const std::string startStamp = WatchStamp(placed.outage.startMs);
  EXPECT_TRUE(std::regex_match(foundStamp, kStamp)) << foundStamp;
  EXPECT_TRUE(std::regex_match(placedStamp, kStamp)) << placedStamp;
  EXPECT_EQ(text, title + Joined(RouteEventLines(found, foundStamp, "")) +
                      Joined(RouteEventLines(placed, placedStamp, startStamp)));
}

TEST(RouteLogFile, AFolderThatCannotTakeTheFileIsAFailure) {
  test::TempDir dir;
  RouteLogFile file;
  EXPECT_FALSE(file.Open(dir.Join("no such folder")));
  EXPECT_TRUE(file.failed());
  file.Write(Found(WatchClockMs()));  // nothing to write to: still failed, nothing made
  file.Close();
  EXPECT_TRUE(file.failed());
  EXPECT_FALSE(FileExists(dir.Join("no such folder")));
}

TEST(RouteLogFile, TheOutagesLineSaysStartLengthAndPlacement) {
  const int64_t now = WatchClockMs();
  const struct {
    int64_t lengthMs;
    const char* seconds;
  } table[] = {{24000, "约24秒  "}, {24499, "约24秒  "}, {24500, "约25秒  "}, {800, "约1秒  "}};
  for (const auto& c : table) {
    const RouteEvent placed = Placed(now - c.lengthMs, now);
    const std::string line = OutagePlacementLine(placed.outage);
    const std::string head = "外网中断 ";
    SCOPED_TRACE(line);
    ASSERT_EQ(line.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_match(line.substr(head.size(), 19), kStamp));
    EXPECT_EQ(line.substr(head.size() + 19), " " + std::string(c.seconds) +
                                                 PlacementText(placed.outage));
  }
}

}  // namespace
}  // namespace qv
