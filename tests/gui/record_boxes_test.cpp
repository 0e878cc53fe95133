// The record check boxes: what each governs, its key, and its self-locking in a session.
#include "gui_test.h"

namespace qv::gui {
namespace {

struct RecordBox {
  int box;
  std::vector<int> governed;  // threshold box and ignore combo, or the ignore combo alone
  const char* key;
};

const RecordBox kRecordBoxes[] = {
    {kIdCheckWgPing, {kIdEditWg500, kIdComboWgPing}, "gway_pi_start"},
    {kIdCheckWgTimeout, {kIdComboWgTimeout}, "gway_ou_start"},
    {kIdCheckWwPing, {kIdEditWw500, kIdComboWwPing}, "outer_pi_start"},
    {kIdCheckWwTimeout, {kIdComboWwTimeout}, "outer_ou_start"},
};

bool AllEnabled(const QuorvaneApp& app, const std::vector<int>& ids, bool enabled) {
  for (int id : ids)
    if (app.Enabled(id) != enabled) return false;
  return true;
}

TEST(RecordBoxes, CheckingLocksTheGovernedControls) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  for (const RecordBox& r : kRecordBoxes) {
    SCOPED_TRACE(r.key);
    app.Click(r.box);
    EXPECT_TRUE(app.Checked(r.box));
    EXPECT_TRUE(AllEnabled(app, r.governed, false));
    EXPECT_TRUE(app.Enabled(r.box));  // idle: the box stays usable
    EXPECT_EQ(WaitForIni(dir, r.key, "1"), "1");
    // The other rows are untouched.
    for (const RecordBox& other : kRecordBoxes) {
      if (other.box != r.box && !app.Checked(other.box)) {
        EXPECT_TRUE(AllEnabled(app, other.governed, true)) << other.key;
      }
    }
  }
  for (const RecordBox& r : kRecordBoxes) {
    SCOPED_TRACE(r.key);
    app.Click(r.box);
    EXPECT_FALSE(app.Checked(r.box));
    EXPECT_TRUE(AllEnabled(app, r.governed, true));
    EXPECT_EQ(WaitForIni(dir, r.key, "0"), "0");
  }
  for (int id : {kIdBtnWgPing, kIdBtnWgTimeout, kIdBtnWwPing, kIdBtnWwTimeout})
    EXPECT_FALSE(app.Enabled(id));
}

TEST(RecordBoxes, LoadedCheckedWithTheirControlsLocked) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_pi_start", "1"},
                                            {"gway_ou_start", "0"},
                                            {"outer_pi_start", "0"},
                                            {"outer_ou_start", "5"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  const bool expected[] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    const RecordBox& r = kRecordBoxes[i];
    SCOPED_TRACE(r.key);
    EXPECT_EQ(app.Checked(r.box), expected[i]);
    EXPECT_TRUE(AllEnabled(app, r.governed, !expected[i]));
    EXPECT_TRUE(app.Enabled(r.box));
    // The load runs the click behaviour, which stores the key again as "1" or "0".
    EXPECT_EQ(IniValue(dir, r.key), expected[i] ? "1" : "0");
  }
}

// Without logging, an unchecked box stays usable during a session; once checked it locks
// itself until the stop. A box checked at the start is locked from the start.
TEST(RecordBoxes, SelfLockingDuringASession) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write(
      "ini.ini",
      IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}, {"gway_pi_start", "1"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); }));
  EXPECT_FALSE(app.Enabled(kIdCheckWgPing));
  for (int id : {kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  app.Click(kIdCheckWwTimeout);
  EXPECT_TRUE(app.Checked(kIdCheckWwTimeout));
  EXPECT_FALSE(app.Enabled(kIdCheckWwTimeout));
  EXPECT_FALSE(app.Enabled(kIdComboWwTimeout));
  EXPECT_EQ(WaitForIni(dir, "outer_ou_start", "1"), "1");
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  for (int id : {kIdCheckWgPing, kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  EXPECT_FALSE(app.Enabled(kIdComboWwTimeout));  // still checked
}

}  // namespace
}  // namespace qv::gui
