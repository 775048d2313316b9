#pragma once
// The drawing and user-interface models: plain data that game code sets and
// back ends draw. Only the timed effects (opacity fades, tint cross-fades,
// particle bursts) advance by themselves, at step 4 of the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"

namespace m3 {

// --- World -------------------------------------------------------------------

class SpriteRenderer : public Component {
 public:
  SpriteRef sprite;
  Color color;
  int sortingOrder = 0;
  float size = 1;  // Side of the drawn square, in world units.
};

// Orthographic: orthographicSize is half the visible height in world units.
class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

  // The camera of the object tagged "MainCamera", else the first camera.
  // The camera tagged "MainCamera", else the first one, of the current
  // engine (Engine::Current()) or of the one named.
  static Camera* Main();
  static Camera* Main(const Engine& engine);
  // Screen pixels (origin top left, y down) <-> world.
  Vec2 WorldToScreen(const Vec3& world) const;
  Vec3 ScreenToWorld(float x, float y) const;
};

class BoxCollider2D : public Component {
 public:
  Vec2 size{1, 1};
  Vec2 offset;
  bool Contains(const Vec3& world) const;
};

// --- User interface ----------------------------------------------------------

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // Canvas units, origin bottom left.
  bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The root of a user-interface tree. Canvas units match the reference height;
// the width follows the screen's aspect.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;
  // The canvas scales with the screen's height, so a narrow screen (a tall
  // phone) shows fewer canvas units across. A window laid out for a given
  // width sets it here: below it, the canvas scales to the width instead.
  // 0 keeps the height's scale at every aspect.
  float minWidth = 0;
  // On a screen wider than tall the canvas scales so that at least this
  // many canvas units fit across and down (a side of 0 sets no bound);
  // 0, 0 keeps the rules above. A short landscape screen would otherwise
  // shrink a canvas laid out for the height of a portrait one.
  Vec2 landscapeMinSize;
  // Lays the canvas out within the screen's safe area, clear of notches
  // and the home bar; otherwise over the whole screen.
  bool insideSafeArea = false;
  float Scale() const;  // Screen pixels per canvas unit.
  Rect CanvasRect() const;
};

// A rectangle placed against its parent's: anchors as fractions of the
// parent, the pivot as a fraction of itself, the anchored position from the
// anchors' reference point to the pivot, and the size beyond the anchors.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  Rect ParentRect() const;
  Rect WorldRect() const;
  // The rectangle in screen pixels, origin top left and y down as the
  // pointer's; empty outside a canvas.
  Rect ScreenRect() const;
  float width() const { return WorldRect().w; }
  float height() const { return WorldRect().h; }
  void SetWidth(float w);
};

// The place of the RectTransform on the same object while the screen is
// wider than tall: the whole rectangle, each field as the RectTransform's.
// A field left out takes the RectTransform's default, not its portrait
// value. The portrait place is what the RectTransform holds: code that
// moves a rectangle moves it in portrait only (SetWidth sets both widths).
class LandscapeRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
};

// Anything drawn on the user interface: a colour, plus the engine's timed
// opacity fade and tint cross-fade, which multiply the colour when drawn.
class Graphic : public Component, public Animated {
 public:
  Graphic() = default;
  Graphic(const Graphic& o);
  ~Graphic() override;

  Color color;
  float alpha = 1;  // Opacity factor of the fades; its scene value is the start.
  bool raycastTarget = false;

  void OnCreate() override;
  // Fades `alpha` to the target over the duration (real time when told to
  // ignore the game's time scale).
  void CrossFadeAlpha(float target, float duration, bool ignoreTimeScale);
  // Cross-fades the tint to the target colour (its alpha too, if asked).
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  const Color& tint() const { return tint_; }
  Color DrawnColor() const;
  bool Animate(const FrameClock& clock) override;

 private:
  struct Fade {
    bool active = false;
    float from = 0, to = 0, duration = 0, elapsed = 0;
    bool realtime = true;
  };
  struct Tint {
    bool active = false;
    Color from, to;
    float duration = 0, elapsed = 0;
    bool realtime = true;
  };
  void StartAnimating();
  Color tint_;
  Fade fade_;
  Tint tintFade_;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class FillOrigin { Bottom, Right, Top, Left };

class Image : public Graphic {
 public:
  SpriteRef sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  FillOrigin fillOrigin = FillOrigin::Top;
  bool fillClockwise = true;
  float fillAmount = 1;
  // The widget keeps its fraction within 0 to 1.
  void SetFillAmount(float f) { fillAmount = Clamp01(f); }
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 48;
  TextAlign alignment = TextAlign::Center;
  void SetText(const std::string& value);
};

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  // Kept as given; the drawn fill is clamped to the range.
  float value = 0;
  Ref<RectTransform> fillRect;
  void SetValue(float v) { value = v; }
  float NormalizedValue() const;
};

class Button : public Component, public PointerHandler {
 public:
  std::vector<ActionBinding> onClick;
  bool interactable = true;
  void Click();
  // A press that a pointer gate held back arms nothing: its release does not
  // click, even when the gate has opened by then.
  void OnPointerDown() override;
  void OnPointerClick() override;

 private:
  bool isArmed_ = false;
};

// --- Sound ---------------------------------------------------------------------

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  float volume = 1;
  float pitch = 1;
  // How many voices of this clip may sound at once, this one among them: the
  // oldest fade out to make room. 0: any number.
  int maxCopies = 0;
  bool isPlaying = false;
  void Play();
  // Whether the clip would still be heard now, had it reached a device.
  bool IsSounding() const;

 private:
  double startedAt_ = 0;  // Game time of the last Play().
};

// --- Particles -----------------------------------------------------------------

// A small burst emitter that simulates itself. Its particles are drawn with
// the renderer's material. It draws from its own generator, seeded from its
// object, so effects never change the game's random sequence.
class ParticleEmitter : public Component, public Animated {
 public:
  ParticleEmitter() = default;
  ParticleEmitter(const ParticleEmitter& o);
  ~ParticleEmitter() override;

  MaterialRef material;  // The renderer's material.
  Color color;
  int burstCount = 12;
  float duration = 0.6f;  // Lifetime of a particle.
  float speed = 2.5f;
  float size = 0.15f;
  bool playOnAwake = true;
  bool loop = false;
  // How many times a second a looping emitter moves its particles (0: every
  // frame): a slow glow needs only a few, and a still screen then wakes only
  // for those. Emitters of one rate step together, on the game clock's
  // multiples of 1/frameRate, so six glows cost one frame a step, not six.
  float frameRate = 0;

  struct Particle {
    Vec3 position, velocity;
    float age = 0;
  };
  void OnActivate() override;
  // On a headless engine, playing makes no particles (see Engine::SetHeadless).
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }
  const std::vector<Particle>& particles() const { return particles_; }
  bool Animate(const FrameClock& clock) override;
  double SecondsUntilChange() const override;

 private:
  void Burst();
  bool SteppedSlowly() const { return playing_ && loop && frameRate > 0; }
  std::vector<Particle> particles_;
  Random random_;
  bool playing_ = false;
  int playCount_ = 0;
  float emitTimer_ = 0;
  double lastStep_ = 0;   // Game time of the last step (or of Play).
  double stepSlot_ = 0;   // Of lastStep_: whole 1/frameRate since the clock began.
};

template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<const char*, ImageType> values[] = {{"Simple", ImageType::Simple},
                                                                 {"Filled", ImageType::Filled}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, FillMethod> values[] = {
      {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}};
};
template <>
struct EnumNames<FillOrigin> {
  static constexpr std::pair<const char*, FillOrigin> values[] = {
      {"Bottom", FillOrigin::Bottom}, {"Right", FillOrigin::Right}, {"Top", FillOrigin::Top}, {"Left", FillOrigin::Left}};
};
template <>
struct EnumNames<TextAlign> {
  static constexpr std::pair<const char*, TextAlign> values[] = {
      {"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}};
};

// Registers the engine's own component types.
void RegisterEngineTypes(TypeRegistry& types);

}  // namespace m3
