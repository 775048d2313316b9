#include "play/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/Types.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

using namespace m3;

// The windowed game feeds a script one frame at a time; it must land on the
// same frame and the same board as match3-sim play does with that script.
TEST(ScriptPlayer, FedFrameByFrameMatchesThePlayCommand) {
  const std::string level = std::string(MATCH3_SOURCE_DIR) + "/levels/test/scored.json";
  const std::string text = "begin\nwait 2\nswap 5 2 5 3\nwait 0.3\npause\nwait 1\nresume\nframes 5\npress 0 0\nenter 1 0\nrelease\nwait 3\n";

  const std::filesystem::path scriptFile = std::filesystem::temp_directory_path() /
                                           ("match3-script-player-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(scriptFile) << text << "dump\n";
  std::ostringstream out, err;
  const int status = sim::RunSim({"play", level, "--script", scriptFile.string()}, out, err);
  std::filesystem::remove(scriptFile);
  ASSERT_EQ(status, 0) << err.str();
  const std::string trace = out.str();
  const auto dump = nlohmann::json::parse(trace.substr(trace.rfind("\n{") + 1));
  ASSERT_EQ(dump["event"], "board");

  const auto script = play::ParseScript(text);
  ASSERT_TRUE(script) << script.error();
  std::string error;
  sim::LevelFiles levels(GameTypes());
  sim::LevelFile file;
  auto found = levels.Find(level, std::nullopt);
  ASSERT_TRUE(found) << found.error();
  file = found.value_or(sim::LevelFile{});
  sim::Session session(file, {});
  ASSERT_EQ(session.Start().error(), "");
  play::ScriptPlayer player(session.engine(), *script);
  while (!player.Finished()) {
    ASSERT_EQ(player.BeforeFrame().error(), "");
    session.Frame();
  }
  EXPECT_EQ(session.engine().clock().frameCount, dump["frame"].get<long>());
  EXPECT_EQ(nlohmann::json(play::FormatRows(session.CurrentBoard())), dump["rows"]);
}

TEST(ScriptPlayer, CommandsThatNeedTheSimulatorAreRefusedWithTheirLine) {
  const auto script = play::ParseScript("frames 1\nsettle\n");
  ASSERT_TRUE(script) << script.error();
  Engine engine;
  play::ScriptPlayer player(engine, *script);
  engine.Frame(1.0f / 60, 1.0f / 60);
  EXPECT_TRUE(player.BeforeFrame());
  engine.Frame(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(player.BeforeFrame().error(), "script line 2: \"settle\" is for match3-sim only");
}
