/*
 * Checks that ParticleManager clones the right effect template at a board position, and when
 * ParticlePlayer removes an effect again. The EffectFixture tests give a manager four templates,
 * call one of its FXAt methods and look for the clone in the scene by name, count or last root.
 * The ParticlePlayer tests build an effect by hand, without the manager, to follow activation,
 * replay and removal. Time moves only through run.Frame and run.Seconds, so the frame in which an
 * effect goes can be tested exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "fx/ParticleManager.h"
#include "fx/ParticlePlayer.h"
#include "shared/GameEvents.h"
#include "game/Types.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

struct EffectFixture : test::GameTest {
  ParticleManager* particles = nullptr;

  EffectFixture() {
    particles = engine.world().CreateObject("ParticleManager")->AddComponent<ParticleManager>();
    particles->clearFXPrefab = Effect("ClearFX");
    particles->bombFXPrefab = Effect("BombFX");
    particles->breakFXPrefab = Effect("BreakFX");
    particles->doubleBreakFXPrefab = Effect("DoubleBreakFX");
  }
  // An effect template with two emitters, one on a child, listed in its player.
  Prefab Effect(const std::string& name, float lifetime = 1.0f) {
    GameObject* fx = engine.world().CreateTemplate(name);
    auto* player = fx->AddComponent<ParticlePlayer>();
    player->lifetime = lifetime;
    player->allParticles.emplace_back(fx->AddComponent<ParticleEmitter>());
    player->allParticles.emplace_back(engine.world().CreateTemplate("sparks", fx)->AddComponent<ParticleEmitter>());
    return Prefab(fx);
  }
  // A template bears the same name as its clones, so the counts below rely on VisitScene passing
  // over templates: one call of ClearPieceFXAt must give 1, not 2.
  int Count(const std::string& name) {
    int n = 0;
    engine.world().VisitScene([&](GameObject& o) {
      n += o.name == name;
      return true;
    });
    return n;
  }
};

}  // namespace

TEST_F(EffectFixture, EffectIsClonedAtTheBoardPositionAndPlaysItsOwnEmitters) {
  particles->ClearPieceFXAt(3, 4);
  GameObject* fx = engine.world().FindByName("ClearFX");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->position(), (Vec3{3, 4, 0}));
  auto* player = fx->GetComponent<ParticlePlayer>();
  ASSERT_EQ(player->allParticles.size(), 2u);
  // The template's list points at the template's own emitters. Copied as it is, it would play
  // those and leave the clone still, so the test asks where each emitter lives.
  for (auto& emitter : player->allParticles) {
    ASSERT_TRUE(emitter);
    EXPECT_TRUE(emitter->isPlaying());
    EXPECT_FALSE(emitter->gameObject().isTemplate()) << "re-pointed into the clone";
  }
}

TEST_F(EffectFixture, BreakEffectIsChosenByTheHitsLeftBeforeTheHit) {
  std::string last;
  // Declared after last, so the subscription is destroyed before the string its handler writes to.
  const Subscription heard = engine.events().Subscribe<EffectPlayed>([&](const EffectPlayed& e) { last = e.kind; });
  // The choice changes between 1 and 2: two or more hits left give the double effect, while 1, 0
  // and even -1 give the plain one.
  const struct {
    int value;
    const char* effect;
    const char* kind;
  } cases[] = {{3, "DoubleBreakFX", "doubleBreak"}, {2, "DoubleBreakFX", "doubleBreak"}, {1, "BreakFX", "break"},
               {0, "BreakFX", "break"},             {-1, "BreakFX", "break"}};
  for (auto& c : cases) {
    particles->BreakTileFXAt(c.value, 0, 0);
    // No time passes between the cases, so earlier clones are still in the scene and a search by
    // name could find an old one. The last root is the newest clone.
    EXPECT_EQ(engine.world().roots().back()->name, c.effect) << c.value;
    EXPECT_EQ(last, c.kind) << c.value;
  }
}

TEST_F(EffectFixture, MissingTemplateShowsNothingForThatKindOnly) {
  // An empty prefab stands for an effect that was never set; the call must add no object, while
  // the other kinds go on working.
  particles->bombFXPrefab = Prefab();
  const size_t before = engine.world().ObjectCount();
  particles->BombFXAt(1, 1);
  EXPECT_EQ(engine.world().ObjectCount(), before);
  particles->ClearPieceFXAt(1, 1);
  EXPECT_EQ(Count("ClearFX"), 1);
}

TEST_F(EffectFixture, EffectIsRemovedOneLifetimeAfterItPlays) {
  particles->ClearPieceFXAt(0, 0);
  // The lifetime is one second, or 60 frames. After 59 frames the clone must still be there, and
  // the next frame removes it.
  run.Seconds(1.0 - 1.0 / 60);
  EXPECT_EQ(Count("ClearFX"), 1);
  run.Frame();
  EXPECT_EQ(Count("ClearFX"), 0);
}

// The removal comes from ParticlePlayer, not from the manager: a clone without one is still there
// after five seconds, five times the lifetime the other effects use.
TEST_F(EffectFixture, CloneWithoutAPlayerStays) {
  particles->clearFXPrefab = Prefab(engine.world().CreateTemplate("Bare"));
  particles->ClearPieceFXAt(0, 0);
  run.Seconds(5);
  EXPECT_EQ(Count("Bare"), 1);
}

TEST(ParticlePlayer, PlayTwiceRestartsTwiceAndGoesOneLifetimeAfterTheFirst) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  GameObject* star = engine.world().CreateObject("StarFX");
  auto* emitter = star->AddComponent<ParticleEmitter>();
  // Keeps the emitter from starting by itself, so playCount counts only the calls of Play.
  emitter->playOnAwake = false;
  auto* player = star->AddComponent<ParticlePlayer>();
  player->destroyImmediately = false;
  run.Frame();
  ASSERT_EQ(player->allParticles.size(), 1u) << "refilled at activation";
  // Three seconds is well past the lifetime, so this shows that the clock does not run before
  // Play.
  run.Seconds(3);
  ASSERT_NE(engine.world().FindByName("StarFX"), nullptr) << "a waiting effect stays until it plays";
  player->Play();
  run.Seconds(0.5);
  player->Play();
  EXPECT_EQ(emitter->playCount(), 2);
  // Half a second before the second Play and half a second after it make one second since the
  // first. If the second call restarted the clock, the object would stay until 1.5 seconds.
  run.Seconds(0.5);
  EXPECT_EQ(engine.world().FindByName("StarFX"), nullptr);
}

TEST(ParticlePlayer, DestroyImmediatelyRemovesAnUnplayedEffectAfterItsLifetime) {
  test::HeadlessGame game;
  Engine& engine = game.engine;
  HeadlessRunner& run = game.run;
  GameObject* fx = engine.world().CreateObject("StarFX");
  GameObject* hidden = engine.world().CreateObject("hidden", fx);
  hidden->AddComponent<ParticleEmitter>();
  // Switched off before the first frame, because activation is when the player collects its
  // emitters.
  hidden->SetActive(false);
  fx->AddComponent<ParticleEmitter>();
  auto* player = fx->AddComponent<ParticlePlayer>();
  player->lifetime = 0.5f;
  run.Frame();
  EXPECT_EQ(player->allParticles.size(), 1u) << "emitters on inactive objects are left out";
  // Play is never called here: with destroyImmediately left at its default, the lifetime runs from
  // activation.
  run.Seconds(0.5);
  EXPECT_EQ(engine.world().FindByName("StarFX"), nullptr);
}
