/*
 * Runs a row of three setting controls twice, once with a vibration device registered and once
 * without. The first half checks where the row layout places the controls; the second half changes
 * settings and reads the icons and labels back. Settings live in the engine's services, so a
 * control must reflect a change whether it came through its own toggle or from elsewhere.
 */
#include "hud/SettingToggle.h"

#include <gtest/gtest.h>

#include "tests/HeadlessGame.h"

using namespace m3;

namespace {

// Does nothing when asked to vibrate: for this test it is enough that a device is registered.
struct Buzzer : Haptics {
  void Vibrate(int) override {}
};

SpriteRef Icon(const std::string& name) { return std::make_shared<Sprite>(Sprite{name, name + ".png"}); }

}  // namespace

// Each control shows its setting's state by icon and label, follows a change
// made elsewhere, and the vibration control leaves the row where nothing
// vibrates, the others closing up.
TEST(SettingToggle, ShowsItsStateFollowsChangesAndTheRowClosesUpWithoutVibration) {
  for (bool vibrates : {true, false}) {
    test::HeadlessGame game;
    Buzzer buzzer;
    if (vibrates) game.engine.services().SetHaptics(&buzzer);
    GameObject* row = game.engine.world().CreateObject("Row");
    row->AddComponent<RectTransform>();
    row->AddComponent<RowLayout>()->spacing = 100;
    std::vector<SettingToggle*> toggles;
    for (SettingKind kind : {SettingKind::Sound, SettingKind::Haptics, SettingKind::Motion}) {
      GameObject* o = game.engine.world().CreateObject("Toggle", row);
      o->AddComponent<RectTransform>();
      auto* t = o->AddComponent<SettingToggle>();
      t->setting = kind;
      t->icon = o->AddComponent<Image>();
      t->onSprite = Icon("on");
      t->offSprite = Icon("off");
      t->label = o->AddComponent<Text>();
      t->onText = "on";
      t->offText = "off";
      toggles.push_back(t);
    }
    // The controls' fields are all filled in by now; positions are read only after this frame has
    // run.
    game.run.Frame();
    auto x = [&](int i) { return toggles[static_cast<size_t>(i)]->GetComponent<RectTransform>()->anchoredPosition.x; };
    if (vibrates) {
      EXPECT_EQ((std::vector<float>{x(0), x(1), x(2)}), (std::vector<float>{-100, 0, 100}));
    } else {
      EXPECT_FALSE(toggles[1]->gameObject().activeSelf());
      // The row is centred on zero: three controls at spacing 100 sit at -100, 0 and 100, two at
      // -50 and 50.
      EXPECT_EQ((std::vector<float>{x(0), x(2)}), (std::vector<float>{-50, 50})) << "no gap where it was";
    }

    toggles[2]->Toggle();
    // The stored flag is the inverse of what the control shows, so switching motion off sets it to
    // true.
    EXPECT_TRUE(game.engine.services().settings().reduceMotion) << "motion off is reduced motion on";
    EXPECT_EQ(toggles[2]->icon->sprite->name, "off");
    EXPECT_EQ(toggles[2]->label->text, "off");
    Settings quiet = game.engine.services().settings();
    quiet.sound = false;
    game.engine.services().SetSettings(quiet);  // As the pause menu's own control does.
    EXPECT_EQ(toggles[0]->icon->sprite->name, "off");
    EXPECT_EQ(toggles[0]->label->text, "off");
  }
}
