#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace m3;

TEST(Settings, KeptFormReadsBackAndToleratesWhatItDoesNotKnow) {
  const Settings off{.sound = false, .music = true, .haptics = false};
  EXPECT_EQ(SettingsFromJson(SettingsToJson(off)), off);
  // Unknown keys, wrong types and missing keys leave the defaults.
  const Settings read = SettingsFromJson(nlohmann::json::parse(R"({"music": false, "sound": "no", "volume": 3})"));
  EXPECT_EQ(read, (Settings{.sound = true, .music = false, .haptics = true}));
  EXPECT_EQ(SettingsFromJson(nlohmann::json::array()), Settings{});
}
