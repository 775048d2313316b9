/*
 * Checks which clips SoundManager plays, at what volume and pitch, and how long the object that
 * carries a sound lives. The headless runner records each sound that starts, and the tests read
 * that record through played(). Sounds start at the call itself, while music starts at activation
 * in the first frame, so a test that runs no frame sees only the sounds it asked for. Temporary
 * objects go away as run moves the time on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "fx/SoundManager.h"
#include "game/Types.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

AudioClipRef Clip(const std::string& name, float length = 0.5f) {
  return std::make_shared<AudioClip>(AudioClip{name, "assets/sounds/" + name + ".wav", length});
}

struct SoundFixture : test::GameTest {
  SoundManager* sound = nullptr;
  SoundFixture() {
    sound = engine.world().CreateObject("SoundManager")->AddComponent<SoundManager>();
  }
  // Returns the runner's own list by reference, so a later call also shows the sounds started
  // since.
  const std::vector<RecordingAudio::Played>& played() { return run.audio().played; }
};

}  // namespace

TEST_F(SoundFixture, ClipPlaysOnATemporaryObjectNamedAfterIt) {
  // The last argument turns the random pitch off, which is why the pitch can be compared with
  // exactly 1 below.
  AudioSource* source = sound->PlayClipAtPoint(Clip("clear_0", 2.5f), {}, 0.8f, false);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->gameObject().name, "SoundFXclear_0");
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "clear_0");
  EXPECT_FLOAT_EQ(played()[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(played()[0].pitch, 1.0f) << "no random pitch when not asked";
}

TEST_F(SoundFixture, TemporaryObjectIsGoneAfterTheClipsLength) {
  // A Ref turns false once its object is destroyed; a plain pointer would dangle after the last
  // frame.
  Ref<AudioSource> source = sound->PlayClipAtPoint(Clip("clear_0", 2.5f), {});
  // 2.5 seconds are 150 frames: the object must outlive the first 149 and go in the next.
  run.Seconds(2.5 - 1.0 / 60);
  EXPECT_TRUE(source) << "still there one frame before the clip ends";
  run.Frame();
  EXPECT_FALSE(source);
  EXPECT_EQ(engine.world().FindByName("SoundFXclear_0"), nullptr);
}

TEST_F(SoundFixture, AbsentClipOrListPlaysNothing) {
  EXPECT_EQ(sound->PlayClipAtPoint(nullptr, {}), nullptr);
  EXPECT_EQ(sound->PlayRandom({}, {}), nullptr);
  sound->PlayWinSound();
  run.Frame();  // Activation: no music clips, so the level starts in silence.
  EXPECT_TRUE(played().empty());
  // The one object left is the SoundManager itself, so no silent temporary object was made.
  EXPECT_EQ(engine.world().ObjectCount(), 1u);
}

TEST_F(SoundFixture, ListWithOneClipAlwaysPlaysIt) {
  const std::vector<AudioClipRef> clips{Clip("win")};
  for (int i = 0; i < 50; ++i) ASSERT_NE(sound->PlayRandom(clips, {}), nullptr);
  EXPECT_EQ(played().size(), 50u);
}

TEST_F(SoundFixture, EmptySlotSilencesAboutOneCallInThreeWithoutRetrying) {
  // A fixed seed makes the count of silent calls the same on each run.
  engine.random().Seed(12345);
  const std::vector<AudioClipRef> clips{Clip("a"), nullptr, Clip("c")};
  int silent = 0;
  const int calls = 3000;
  for (int i = 0; i < calls; ++i) silent += sound->PlayRandom(clips, {}) == nullptr;
  // One slot of three is empty, so about 1000 of 3000 calls should be silent. The margin of 150 is
  // more than five standard deviations (about 26), while a retry on an empty slot would bring the
  // count down to 0.
  EXPECT_GT(silent, calls / 3 - 150);
  EXPECT_LT(silent, calls / 3 + 150);
  EXPECT_EQ(static_cast<int>(played().size()), calls - silent);
}

TEST_F(SoundFixture, RandomPitchStaysWithinTheRange) {
  const std::vector<AudioClipRef> clips{Clip("bonus")};
  for (int i = 0; i < 200; ++i) {
    sound->PlayRandom(clips, {});
    // Without the fourth argument the pitch is random here too, so both ways of playing are held
    // to the same range.
    sound->PlayClipAtPoint(Clip("clear_1"), {});
  }
  // Both start values lie outside the allowed range on the far side, so the first sound replaces
  // them.
  float lowest = 2, highest = 0;
  for (auto& p : played()) {
    lowest = std::min(lowest, p.pitch);
    highest = std::max(highest, p.pitch);
  }
  EXPECT_GE(lowest, 0.95f);
  EXPECT_LE(highest, 1.05f);
  // With 400 even draws from 0.95 to 1.05, missing the lowest or highest tenth of the range is
  // practically impossible.
  EXPECT_LT(lowest, 0.96f) << "the whole range is used";
  EXPECT_GT(highest, 1.04f);
}

TEST_F(SoundFixture, WinPlaysAtEffectsVolumeAndLoseAtHalf) {
  sound->winClips = {Clip("win")};
  sound->loseClips = {Clip("lose")};
  sound->bonusClips = {Clip("bonus")};
  sound->PlayWinSound();
  sound->PlayLoseSound();
  // Changed only after the first two sounds, which therefore show the default volume; the bonus
  // sound shows that the value is read at the call.
  sound->fxVolume = 0.6f;
  sound->PlayBonusSound();
  ASSERT_EQ(played().size(), 3u);
  EXPECT_FLOAT_EQ(played()[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(played()[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(played()[2].volume, 0.6f);
}

TEST_F(SoundFixture, MusicIsPickedOnceAtActivationAndNotLooped) {
  sound->musicClips = {Clip("music", 3.0f)};
  run.Frame();
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "music");
  EXPECT_FLOAT_EQ(played()[0].volume, 0.5f);
  // Runs just past the clip's three seconds: a repeat would add a second entry, and the temporary
  // object must be gone.
  run.Seconds(3.1);
  EXPECT_EQ(played().size(), 1u);
  EXPECT_EQ(engine.world().FindByName("SoundFXmusic"), nullptr);
}
