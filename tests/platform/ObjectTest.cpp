/*
 * Checks the life of objects and components in an Engine: creation and activation steps, cloning
 * from templates, destruction, scene loading, and what references answer afterwards. Probes append
 * their steps to one global list, so the tests can compare exact order. Creation steps show up as
 * soon as a load or an Instantiate returns, while activation and destruction wait for
 * Engine::Frame, which is why many tests check once before a frame and once after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Widgets.h"

using namespace m3;

namespace {

// Global because probes have no link to the test that made them. It outlives each test, so the
// fixture's constructor empties it.
std::vector<std::string> g_steps;

// Records its creation and activation steps.
class Probe : public Component {
 public:
  std::string label;
  // One reference to an object and one to a component, so that cloning is checked for both kinds.
  Ref<GameObject> partner;
  Ref<Probe> peer;
  void OnCreate() override { g_steps.push_back("create " + label); }
  void OnActivate() override { g_steps.push_back("activate " + label); }
};

// Differs from Probe only in its order, which moves its activation forward but leaves its creation
// in build order.
class Early : public Probe {
 public:
  int ExecutionOrder() const override { return -1; }
};

// Built on first use and kept until the program ends, because each fixture gives its engine only a
// pointer to it.
TypeRegistry& Types() {
  static TypeRegistry types = [] {
    TypeRegistry t;
    RegisterEngineTypes(t);
    t.Add<Probe>("Probe", "test", [](TypeBuilder<Probe>& b) {
      b.Field("label", &Probe::label);
      b.Field("partner", &Probe::partner);
      b.Field("peer", &Probe::peer);
    });
    t.Add<Early>("Early", "test", [](TypeBuilder<Early>& b) { b.Base<Probe>(); });
    return t;
  }();
  return types;
}

struct ObjectFixture : ::testing::Test {
  Engine engine;
  ObjectFixture() {
    engine.SetTypes(&Types());
    g_steps.clear();
  }
  // The label is set before the component is handed over, so a creation step that runs during the
  // adding already logs the right name. The cast down is sound because the object added is known
  // to be a Probe.
  Probe* MakeProbe(GameObject* o, const std::string& label) {
    auto p = std::make_unique<Probe>();
    p->label = label;
    return static_cast<Probe*>(o->AddComponent(std::move(p)));
  }
};

}  // namespace

TEST_F(ObjectFixture, SceneCreationStepsAllRunBeforeAnyActivationStep) {
  engine.scenes().Register("two", [](Engine& e) -> Result<> {
    for (const char* name : {"a", "b"}) {
      auto p = std::make_unique<Probe>();
      p->label = name;
      e.world().CreateObject(name)->AddComponent(std::move(p));
    }
    auto early = std::make_unique<Early>();
    early->label = "early";
    e.world().CreateObject("c")->AddComponent(std::move(early));
    return {};
  });
  ASSERT_TRUE(engine.scenes().LoadNow("two"));
  EXPECT_EQ(g_steps, (std::vector<std::string>{"create a", "create b", "create early"}));
  // The load ran creation steps only, in build order. The frame activates by execution order:
  // early was built last but has -1, so it precedes a and b, which keep their build order.
  engine.Frame(0.1f);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"create a", "create b", "create early", "activate early", "activate a",
                                               "activate b"}));
}

TEST_F(ObjectFixture, CloneIsCreatedAtOnceAndActivatedBeforeItsNextFrame) {
  GameObject* tmpl = engine.world().CreateTemplate("tmpl");
  auto p = std::make_unique<Probe>();
  p->label = "clone";
  tmpl->AddComponent(std::move(p));
  EXPECT_TRUE(g_steps.empty()) << "templates never run their steps";
  // The creation step has run by the time this returns; activation is left to the next frame.
  GameObject* clone = engine.world().Instantiate(*tmpl, {3, 4, 0});
  EXPECT_EQ(g_steps, std::vector<std::string>{"create clone"});
  EXPECT_EQ(clone->position(), (Vec3{3, 4, 0}));
  engine.Frame(0.1f);
  EXPECT_EQ(g_steps.back(), "activate clone");
  // The template holds a Probe too, made earlier, so a query that counted templates could return
  // the wrong one.
  EXPECT_EQ(engine.world().FindObjectOfType<Probe>(), clone->GetComponent<Probe>()) << "queries skip templates";
}

TEST_F(ObjectFixture, ClonedTemplateReferencesPointIntoTheClone) {
  GameObject* outside = engine.world().CreateObject("outside");
  GameObject* tmpl = engine.world().CreateTemplate("tmpl");
  GameObject* child = engine.world().CreateTemplate("child", tmpl);
  Probe* root = MakeProbe(tmpl, "root");
  Probe* inner = MakeProbe(child, "inner");
  // Two references stay inside the template's tree, one to an object and one to a component, and
  // must move to their counterparts in the clone. The third leaves the tree and must keep its
  // target.
  root->partner = child;
  root->peer = inner;
  inner->partner = outside;

  GameObject* clone = engine.world().Instantiate(*tmpl, {});
  auto* cloneRoot = clone->GetComponent<Probe>();
  GameObject* cloneChild = clone->children().at(0);
  EXPECT_EQ(cloneRoot->partner.get(), cloneChild);
  EXPECT_EQ(cloneRoot->peer.get(), cloneChild->GetComponent<Probe>());
  EXPECT_EQ(cloneChild->GetComponent<Probe>()->partner.get(), outside) << "references leaving the tree stay";
  EXPECT_EQ(root->partner.get(), child) << "the template is untouched";
}

TEST_F(ObjectFixture, DestructionTakesEffectAtTheEndOfTheFrameAndEmptiesReferences) {
  GameObject* parent = engine.world().CreateObject("parent");
  GameObject* child = engine.world().CreateObject("child", parent);
  Probe* probe = MakeProbe(child, "p");
  Ref<GameObject> parentRef(parent);
  Ref<Probe> probeRef(probe);
  // Only the parent is named, yet the child and its probe go with it: probeRef empties too and the
  // object count falls to zero.
  engine.world().Destroy(parent);
  EXPECT_TRUE(parentRef) << "still readable until the end of the frame";
  EXPECT_EQ(probeRef->label, "p");
  EXPECT_EQ(engine.world().FindObjectOfType<Probe>(), nullptr) << "queries no longer find it";
  engine.Frame(0.1f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(probeRef);
  EXPECT_TRUE(probeRef == Ref<GameObject>()) << "every empty reference equals every other";
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
}

TEST_F(ObjectFixture, ReferenceToAComponentOnNoObjectIsEmpty) {
  // Never added to an object, so it has no id to be found by. The reference is empty even though
  // the probe itself is alive.
  Probe loose;
  Ref<Probe> ref(&loose);
  EXPECT_EQ(ref.id(), ObjectId{});
  EXPECT_FALSE(ref);
}

TEST_F(ObjectFixture, DelayedDestructionWaitsItsGameTime) {
  Ref<GameObject> obj(engine.world().CreateObject("sound"));
  engine.world().Destroy(obj.get(), 0.25f);
  // 14 frames of 1/60 s make about 0.233 s, short of the delay; the 15th brings the total to 0.25
  // s.
  for (int i = 0; i < 14; ++i) engine.Frame(1.0f / 60);
  EXPECT_TRUE(obj);
  engine.Frame(1.0f / 60);
  EXPECT_FALSE(obj) << "gone in the frame in which 0.25 s have passed";
}

TEST_F(ObjectFixture, ReferenceFromAnEarlierEngineIsEmptyInALaterOne) {
  Ref<GameObject> stale;
  {
    // The inner scope ends this engine while stale still holds an id from it. The object made in
    // the second engine must not be taken for the old one.
    Engine first;
    stale = first.world().CreateObject("old");
    EXPECT_TRUE(stale);
  }
  Engine second;
  second.world().CreateObject("new");
  EXPECT_FALSE(stale);
}

TEST_F(ObjectFixture, ActiveComponentsComeInHierarchyOrderAndSkipInactiveBranches) {
  GameObject* row = engine.world().CreateObject("row");
  GameObject* a = engine.world().CreateObject("a", row);
  GameObject* hidden = engine.world().CreateObject("hidden", row);
  GameObject* b = engine.world().CreateObject("b", hidden);
  GameObject* c = engine.world().CreateObject("c", row);
  for (GameObject* o : {a, b, c}) MakeProbe(o, o->name);
  // b is never switched off itself; it is left out because its parent is inactive.
  hidden->SetActive(false);
  auto found = row->GetActiveComponentsInChildren<Probe>();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->label, "a");
  EXPECT_EQ(found[1]->label, "c");
}

TEST_F(ObjectFixture, ReloadEndsEveryRoutineAndObjectOfTheOldScene) {
  // The routine never finishes by itself, so only the reload can end it. It runs on the looper's
  // own this, so it must not be resumed once that object is gone.
  struct Looper : Component {
    Routine Loop() {
      for (;;) co_await NextFrame();
    }
  };
  engine.scenes().Register("level", [](Engine& e) -> Result<> {
    e.world().CreateObject("looper")->AddComponent<Looper>();
    return {};
  });
  ASSERT_TRUE(engine.scenes().LoadNow("level"));
  engine.Frame(0.1f);
  auto* looper = engine.world().FindObjectOfType<Looper>();
  Ref<Looper> old(looper);
  StartRoutine(*looper, looper->Loop());
  EXPECT_EQ(engine.scheduler().LiveCount(), 1u);
  engine.scenes().Load(engine.scenes().active());
  engine.Frame(0.1f);
  EXPECT_FALSE(old);
  // No routine is started on the rebuilt looper, so zero means the old one ended and was not
  // carried over.
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
  EXPECT_NE(engine.world().FindObjectOfType<Looper>(), nullptr) << "the level is built anew";
}

TEST_F(ObjectFixture, FailedSceneBuildLeavesNothingBehind) {
  engine.scenes().Register("broken", [](Engine& e) -> Result<> {
    e.world().CreateObject("half");
    return Error{"broken.json: objects[1]: missing"};
  });
  // The builder fails after making one object. Its message comes back unchanged, and that object
  // is gone at once, without a frame.
  EXPECT_EQ(engine.scenes().LoadNow("broken").error(), "broken.json: objects[1]: missing");
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
}

TEST_F(ObjectFixture, ReferencesAskTheirOwnEngineNotTheNewestOne) {
  Engine older;
  Ref<GameObject> inOlder = older.world().CreateObject("a");
  Engine newer;  // Its first object takes the same slot number.
  Ref<GameObject> inNewer = newer.world().CreateObject("b");
  // Both objects have the same slot number, so a lookup that went to the newest engine would
  // answer "b" for both references, and destroying b would empty both.
  EXPECT_EQ(inOlder->name, "a");
  EXPECT_EQ(inNewer->name, "b");
  EXPECT_NE(inOlder, inNewer);
  newer.world().Destroy(inNewer.get());
  newer.Frame(0.1f);
  EXPECT_FALSE(inNewer);
  EXPECT_TRUE(inOlder) << "a frame of the other engine leaves it alone";
  older.world().Destroy(inOlder.get());
  older.Frame(0.1f);
  EXPECT_FALSE(inOlder);
}
