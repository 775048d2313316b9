#pragma once
// A control for one of the player's settings that shows its state at a
// glance: an icon for on and one for off (and, if it has one, a label), kept
// true to the setting whoever changes it. The vibration control hides itself
// where nothing vibrates, and a RowLayout above it closes the gap.
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/Reflect.h"
#include "platform/core/Widgets.h"

namespace m3 {

enum class SettingKind { Sound, Music, Haptics, Motion };

class SettingToggle : public Component {
 public:
  SettingKind setting = SettingKind::Sound;
  Ref<Image> icon;
  SpriteRef onSprite;
  SpriteRef offSprite;
  Ref<Text> label;  // May be absent.
  std::string onText;
  std::string offText;

  void OnActivate() override;
  // Bound to the control's Button.
  void Toggle();
  // Sound, music or vibration allowed; for Motion, motion not reduced.
  bool IsOn() const;

 private:
  void Show();
  Subscriptions heard_;
};

// Sets its active children side by side, `spacing` canvas units apart from
// middle to middle, centred on itself.
class RowLayout : public Component {
 public:
  float spacing = 160;
  void OnActivate() override { Arrange(); }
  void Arrange();
};

template <>
struct EnumNames<SettingKind> {
  static constexpr std::pair<const char*, SettingKind> values[] = {{"Sound", SettingKind::Sound},
                                                                   {"Music", SettingKind::Music},
                                                                   {"Haptics", SettingKind::Haptics},
                                                                   {"Motion", SettingKind::Motion}};
};

}  // namespace m3
