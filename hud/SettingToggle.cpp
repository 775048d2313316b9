/*
 * Presents one player setting as a switch. Toggle hands a changed copy of the settings to the
 * services, and Show redraws from the stored value on activation and at each SettingsChanged.
 */
#include "hud/SettingToggle.h"

namespace m3 {

void SettingToggle::OnActivate() {
  heard_.Add(engine().events().Subscribe<SettingsChanged>([this](const SettingsChanged&) { Show(); }));
  Show();
}

bool SettingToggle::IsOn() const {
  const Settings& s = engine().services().settings();
  switch (setting) {
    case SettingKind::Sound: return s.sound;
    case SettingKind::Music: return s.music;
    case SettingKind::Haptics: return s.haptics;
    // Motion is stored inverted, so reduceMotion == false reads as on.
    case SettingKind::Motion: return !s.reduceMotion;
  }
  return true;
}

void SettingToggle::Toggle() {
  Settings s = engine().services().settings();
  switch (setting) {
    case SettingKind::Sound: s.sound = !s.sound; break;
    case SettingKind::Music: s.music = !s.music; break;
    case SettingKind::Haptics: s.haptics = !s.haptics; break;
    case SettingKind::Motion: s.reduceMotion = !s.reduceMotion; break;
  }
  engine().services().SetSettings(s);
}

void SettingToggle::Show() {
  const bool on = IsOn();
  if (icon) icon->sprite = on ? onSprite : offSprite;
  if (label) label->SetText(on ? onText : offText);
  // Only the vibration control can hide, so the others leave their row alone.
  if (setting != SettingKind::Haptics) return;
  gameObject().SetActive(engine().services().hasHaptics());
  // Arrange counts active children only, so it has to run after SetActive.
  if (GameObject* parent = gameObject().parent())
    if (auto* row = parent->GetComponent<RowLayout>()) row->Arrange();
}

void RowLayout::Arrange() {
  std::vector<RectTransform*> shown;
  for (GameObject* child : gameObject().children())
    if (child->activeSelf() && !child->isDestroying())
      if (auto* rect = child->GetComponent<RectTransform>()) shown.push_back(rect);
  // Three children at spacing 160 give middle 1 and x of -160, 0 and 160; two give -80 and 80.
  const float middle = (static_cast<float>(shown.size()) - 1) * 0.5f;
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->anchoredPosition.x = (static_cast<float>(i) - middle) * spacing;
}

}  // namespace m3
