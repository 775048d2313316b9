#include "hud/PauseMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Types.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"

using namespace m3;
using namespace m3::sim;

namespace {

// A sound device that counts what reaches it.
struct Speaker : AudioOutput {
  int played = 0;
  Settings applied;
  void Play(const AudioSource&) override { ++played; }
  void Apply(const Settings& s) override { applied = s; }
};

// Keeps one Settings in memory. Load reports false and leaves its argument alone until something
// was saved, like a first launch, and saves counts the writes.
struct Store : SettingsStore {
  bool has = false;
  Settings kept;
  int saves = 0;
  bool Load(Settings& out) override {
    if (has) out = kept;
    return has;
  }
  void Save(const Settings& s) override {
    kept = s;
    has = true;
    ++saves;
  }
};

// The first campaign level, which carries the shared pause menu.
struct PauseMenuFixture : ::testing::Test {
  LevelFiles files{GameTypes()};
  LevelFile file;
  std::string error;
  std::unique_ptr<Session> session;
  PauseMenuFixture() {
    auto found = files.Find(std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/level01.json", std::nullopt);
    EXPECT_TRUE(found) << found.error();
    // Falls back to an empty level when the file was not found, because reading a missing value
    // would end the run. ASSERT macros cannot be used in a constructor, so the failure is only
    // recorded above.
    file = found.value_or(sim::LevelFile{});
    session = std::make_unique<Session>(file, SessionOptions{});
    EXPECT_EQ(session->Start().error(), "");
  }
  Engine& engine() { return session->engine(); }
  void Press(const std::string& action) {
    // A failed ASSERT leaves Press but not the test that called it. The frame afterwards lets the
    // menu show the result of the action.
    ASSERT_TRUE(session->PressControl(action, error)) << error;
    session->Frame();
  }
  // Also finds the window while it is hidden, which lets tests tell a hidden menu from a missing
  // one. Null means there is none.
  GameObject* Window() { return engine().world().FindByName("PauseScreen"); }
  std::string Label(const char* name) { return engine().world().FindByName(name)->GetComponent<Text>()->text; }
};

}  // namespace

TEST_F(PauseMenuFixture, TheHudControlOpensTheMenuAndResumeClosesIt) {
  session->Wait(1);
  Press("GameManager.BeginGame");
  session->Wait(2);
  ASSERT_FALSE(engine().paused());
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->activeInHierarchy()) << "hidden in play";
  Press("PauseMenu.Pause");
  EXPECT_TRUE(engine().paused());
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->activeInHierarchy());
  Press("PauseMenu.Resume");
  EXPECT_FALSE(engine().paused());
  EXPECT_FALSE(Window()->activeInHierarchy());
}

TEST_F(PauseMenuFixture, BackKeyOpensAndASecondPressResumes) {
  session->Wait(1);
  EXPECT_TRUE(engine().Back()) << "the menu takes the key, so the program does not quit";
  EXPECT_TRUE(engine().paused());
  // No frame runs between the two presses, so the paused state has to change within Back() itself.
  EXPECT_TRUE(engine().Back());
  EXPECT_FALSE(engine().paused());
}

TEST_F(PauseMenuFixture, APauseFromOutsideOpensTheMenuToo) {
  engine().SetPaused(true);  // The app went to the background.
  // The menu follows an outside pause on the next frame, so one must run before the window is
  // looked at.
  session->Frame();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->activeInHierarchy());
  EXPECT_EQ(engine().pauseLayer(), Window());
}

TEST_F(PauseMenuFixture, SoundAndMusicTogglesApplyAtOnceAndAreKept) {
  Speaker speaker;
  Store store;
  engine().services().SetAudioOutput(&speaker);
  engine().services().SetSettingsStore(&store);
  engine().SetPaused(true);
  session->Frame();
  EXPECT_EQ(Label("SoundText"), "sound on");
  Press("PauseMenu.ToggleSound");
  Press("PauseMenu.ToggleMusic");
  EXPECT_EQ(Label("SoundText"), "sound off");
  EXPECT_EQ(Label("MusicText"), "music off");
  EXPECT_FALSE(speaker.applied.sound);
  EXPECT_FALSE(speaker.applied.music);
  // One save for each of the two toggles, made at once and not when the menu closes.
  EXPECT_EQ(store.saves, 2);
  EXPECT_FALSE(store.kept.sound);

  // Effects no longer reach the device; the game itself does not change.
  auto* source = engine().world().CreateObject("probe")->AddComponent<AudioSource>();
  // With a clip set, the silence below cannot be put down to a source that had nothing to play.
  source->clip = std::make_shared<AudioClip>();
  source->Play();
  EXPECT_EQ(speaker.played, 0);

  // Settings outlive the level; a later launch reads them back.
  Press("PauseMenu.Restart");
  EXPECT_FALSE(engine().paused()) << "a restarted level runs";
  EXPECT_FALSE(engine().services().settings().sound);
  Engine later;
  // This engine has nothing in common with the first but the store, so music being off must have
  // been read from there.
  later.services().SetSettingsStore(&store);
  EXPECT_FALSE(later.services().settings().music);
  engine().services().SetAudioOutput(nullptr);
}

TEST_F(PauseMenuFixture, TheVibrationControlShowsOnlyWhereTheDeviceVibrates) {
  engine().SetPaused(true);
  session->Frame();
  EXPECT_FALSE(engine().world().FindByName("HapticsButton")->activeSelf()) << "no vibration in a headless run";
  struct Buzzer : Haptics {
    void Vibrate(int) override {}
  } buzzer;
  engine().services().SetHaptics(&buzzer);
  engine().SetPaused(false);
  // Lifting the pause and setting it again opens the menu anew with the device in place.
  engine().SetPaused(true);
  session->Frame();
  EXPECT_TRUE(engine().world().FindByName("HapticsButton")->activeSelf());
  // The buzzer is local to this test while the session belongs to the fixture, so the engine must
  // let go of it first.
  engine().services().SetHaptics(nullptr);
}
