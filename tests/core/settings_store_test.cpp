/*
 * Tests how main settings are loaded from an ini store. A fresh store gives the defaults, and
 * loading it writes back only the four record flags and the two packet sizes. Stored values pass
 * through load rules: a threshold of 0 is shown as stored but used as 500, an ignore count of 7
 * becomes 3, a negative count stays -1 but acts as 0, a start flag of 2 reads as on and is stored
 * back as 1, and sizes are clamped to 32..1024 and stored back clamped. A stored outer address of
 * "0" gives the first default host.
 */
#include "core/settings_store.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

TEST(LoadMainSettings, FirstRunGivesDefaultsAndStoresSixKeys) {
  test::TempDir dir;
  const SettingsStore store(JoinPath(dir.path(), "ini.ini"));
  const MainSettings s = LoadMainSettings(store);
  EXPECT_EQ(s.gatewayAddress, "");
  EXPECT_EQ(s.outerAddress, kDefaultOuterHosts[0]);
  EXPECT_EQ(s.thresholdText, (std::array<std::string, 2>{"500", "500"}));
  EXPECT_EQ(s.highPingIgnore, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(s.recordHighPing, (std::array<bool, 2>{false, false}));
  EXPECT_FALSE(s.logging);
  EXPECT_EQ(s.packetSize, (std::array<int32_t, 2>{32, 32}));
  // The exact bytes: a [pingtest] section with CRLF line ends, holding flags and sizes only, with
  // no address, threshold, ignore or log key.
  EXPECT_EQ(ReadWholeFile(store.path()),
            "[pingtest]\r\ngway_pi_start=0\r\ngway_ou_start=0\r\nouter_pi_start=0\r\n"
            "outer_ou_start=0\r\ngway_size=32\r\nouter_size=32\r\n");
}

TEST(LoadMainSettings, AppliesTheLoadRules) {
  test::TempDir dir;
  const SettingsStore store(JoinPath(dir.path(), "ini.ini"));
  const std::pair<const char*, const char*> stored[] = {
      {"gway_ip", "192.168.1.1"}, {"outer_ip", "example.test"}, {"gway_pi_time", "0"},
      {"outer_pi_time", "750"},   {"gway_pi_num", "7"},         {"outer_ou_num", "-2"},
      {"gway_pi_start", "1"},     {"outer_ou_start", "2"},      {"log", "1"},
      {"gway_size", "5000"},      {"outer_size", "10"}};
  // Every key is written before the load, as a previous run would have left it.
  for (const auto& [key, value] : stored) store.WriteSetting(key, value);

  const MainSettings s = LoadMainSettings(store);
  EXPECT_EQ(s.gatewayAddress, "192.168.1.1");
  EXPECT_EQ(s.outerAddress, "example.test");
  EXPECT_EQ(s.thresholdText[0], "0");  // shown as stored; the recorder reads it as 500
  EXPECT_EQ(s.Rules(ProbeTarget::Gateway).thresholdMs, 500);
  EXPECT_EQ(s.Rules(ProbeTarget::Outer).thresholdMs, 750);
  EXPECT_EQ(s.highPingIgnore[0], 3);                        // above 3 selects the last item
  EXPECT_EQ(s.timeoutIgnore[1], -1);                        // negative selects nothing ...
  EXPECT_EQ(s.Rules(ProbeTarget::Outer).timeoutIgnore, 0);  // ... which acts like 0
  EXPECT_EQ(s.recordHighPing, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(s.recordTimeout, (std::array<bool, 2>{false, true}));
  EXPECT_TRUE(s.logging);
  // 5000 is clamped down to 1024 and 10 is clamped up to 32.
  EXPECT_EQ(s.packetSize, (std::array<int32_t, 2>{1024, 32}));
  EXPECT_EQ(store.ReadSetting("gway_size", ""), "1024");  // stored back clamped
  EXPECT_EQ(store.ReadSetting("outer_size", ""), "32");
  // outer_ou_start was stored as 2: it is read as on (recordTimeout[1]) and rewritten as 1.
  EXPECT_EQ(store.ReadSetting("outer_ou_start", ""), "1");
}

TEST(LoadMainSettings, AStoredZeroOuterAddressMeansTheFirstDefaultHost) {
  test::TempDir dir;
  const SettingsStore store(JoinPath(dir.path(), "ini.ini"));
  store.WriteSetting("outer_ip", "0");
  EXPECT_EQ(LoadMainSettings(store).outerAddress, kDefaultOuterHosts[0]);
}

}  // namespace
}  // namespace qv
