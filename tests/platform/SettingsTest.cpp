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

// A browser that asks for reduced motion sets the default; a save from before
// the setting existed keeps it, one that chose keeps its choice.
TEST(Settings, MissingKeysKeepTheGivenDefaults) {
  const Settings calm{.reduceMotion = true};
  EXPECT_TRUE(SettingsFromJson(nlohmann::json::parse(R"({"sound": false})"), calm).reduceMotion);
  EXPECT_FALSE(SettingsFromJson(nlohmann::json::parse(R"({"reduceMotion": false})"), calm).reduceMotion);
  EXPECT_EQ(SettingsFromJson(SettingsToJson(calm)), calm);
}
