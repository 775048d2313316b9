#include "play/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/Board.h"
#include "game/Types.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"
#include "play/Trace.h"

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

// Turning the phone refits the screen in place: whether it happens during the
// opening's slide or in the middle of a cascade, the game plays on exactly as
// it would have, through the same pointer path a finger takes.
TEST(ScriptPlayer, AResizeMidCascadeChangesNothingTheGameDoes) {
  const std::string level = std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/level03.json";
  // The bottom row's two reds and the red beside the green make a line, and
  // the pieces falling in cascade.
  const auto script = play::ParseScript("begin\nwait 1.5\nswap 5 0 6 0\nwait 3\nswap 0 0 1 0\nwait 3\n");
  ASSERT_TRUE(script) << script.error();
  sim::LevelFiles levels(GameTypes());
  auto found = levels.Find(level, std::nullopt);
  ASSERT_TRUE(found) << found.error();
  auto run = [&](bool turn) {
    std::ostringstream out;
    play::TraceWriter trace(out);
    sim::Session session(*found, {}, &trace);
    EXPECT_EQ(session.Start().error(), "");
    play::ScriptPlayer player(session.engine(), *script);
    Engine& engine = session.engine();
    int refitsMidCascade = 0;
    for (long frame = 0; !player.Finished(); ++frame) {
      EXPECT_EQ(player.BeforeFrame().error(), "");
      session.Frame();
      if (!turn) continue;
      const bool busy = session.board() && session.board()->activity().refilling;
      if (frame == 10 || (busy && frame % 10 == 0)) {
        engine.SetScreenSize(engine.landscape() ? 1080 : 1920, engine.landscape() ? 1920 : 1080);
        engine.SetSafeArea(engine.landscape() ? SafeArea{90, 0, 90, 40} : SafeArea{});
        refitsMidCascade += busy;
      }
    }
    if (turn) {
      EXPECT_GE(refitsMidCascade, 2);
    }
    return out.str();
  };
  const std::string still = run(false);
  EXPECT_NE(still.find("\"event\":\"score\""), std::string::npos) << "the swap made no line";
  EXPECT_EQ(run(true), still);
}
