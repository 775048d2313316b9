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
  // How the square is drawn: stretched by scale, moved by offset (world
  // units) and turned by rotation (degrees, counter-clockwise). Effects
  // animate these; the object, and the cell it stands in, stay put.
  Vec2 scale{1, 1};
  Vec2 offset;
  float rotation = 0;
  // A framed picture (a tray) keeps its frame when stretched: the outer
  // sliceBorder of the picture on each side (a fraction below one half) is
  // drawn sliceWidth world units wide and only the middle stretches. 0: the
  // picture stretches whole.
  float sliceBorder = 0;
  float sliceWidth = 0;
};

// A label in the world (the points that float up from a match), centred on
// its object and drawn among the sprites, over those of its depth.
class WorldText : public Component {
 public:
  std::string text;
  float fontSize = 0.5f;  // World units.
  Color color;
  float outlineWidth = 0;  // World units; 0: none.
  Color outlineColor{0, 0, 0, 1};
  Vec2 scale{1, 1};
  Vec2 offset;
  int sortingOrder = 0;
};

// Orthographic: orthographicSize is half the visible height in world units.
class Camera : public Component, public Animated {
 public:
  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;

  float orthographicSize = 5;
  Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
  // Covers the whole screen behind the world, keeping its shape: cut at the
  // sides of a tall screen, at the top and bottom of a wide one.
  SpriteRef backgroundSprite;

  // Shakes the drawn world (never the background, the input or the game's
  // positions) by up to `amplitude` world units, dying away over `duration`
  // seconds of game time. Nothing shakes for a player who asked for reduced
  // motion, nor on a headless engine.
  void Shake(float amplitude, float duration);
  // Where the world is drawn from, world units, while a shake runs.
  Vec2 shakeOffset() const { return shakeOffset_; }
  bool Animate(const FrameClock& clock) override;

  // The camera of the object tagged "MainCamera", else the first camera.
  // The camera tagged "MainCamera", else the first one, of the current
  // engine (Engine::Current()) or of the one named.
  static Camera* Main();
  static Camera* Main(const Engine& engine);
  // Screen pixels (origin top left, y down) <-> world.
  Vec2 WorldToScreen(const Vec3& world) const;
  Vec3 ScreenToWorld(float x, float y) const;

 private:
  Vec2 shakeOffset_;
  float shakeAmplitude_ = 0, shakeDuration_ = 0, shakeElapsed_ = 0;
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
  Rect WorldRect() const { return PlacedIn(ParentRect()); }
  // Where it stands inside the parent's rectangle `parent` (what ParentRect
  // answers): for a walk down a tree that knows each parent's already.
  Rect PlacedIn(const Rect& parent) const;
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
  // Drawn stretched about the rectangle's centre and moved by offset (canvas
  // units): what effects animate, leaving the layout as it is.
  Vec2 scale{1, 1};
  Vec2 offset;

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
  // A simple image stretched over a rectangle of another shape keeps its
  // frame: the outer sliceBorder of the picture on each side (a fraction
  // below one half) is drawn sliceWidth canvas units wide. 0: stretched whole.
  float sliceBorder = 0;
  float sliceWidth = 0;
  // A simple image covers its rectangle keeping the picture's shape, cut at
  // the sides or at the top and bottom (a chapter's picture on the map).
  bool cover = false;
  // The widget keeps its fraction within 0 to 1.
  void SetFillAmount(float f) { fillAmount = Clamp01(f); }
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 48;
  TextAlign alignment = TextAlign::Center;
  // A rim around every letter (canvas units; 0: none), so that the label
  // reads on any colour behind it.
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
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

// --- Motion ----------------------------------------------------------------------

enum class Ease { Linear, EaseOut, EaseIn, EaseInOut, Back, Punch };

// A short animation of how its object is drawn: the scale, offset, rotation
// and opacity of the object's SpriteRenderer, WorldText and user-interface
// graphics, from one value to another over `duration` seconds of game time
// after `delay`. Scale multiplies and opacity multiplies the values the
// displays had when the tween first played; offsets (world units in the
// world, canvas units on a canvas) and rotation add to them. A tween writes
// only what it changes (from differs from to), so several may share one
// object. Punch goes out to the "to" values and back. A tween ends by itself (loops times through),
// so a board at rest draws nothing new; headless engines do not run it.
class Tween : public Component, public Animated {
 public:
  Tween() = default;
  Tween(const Tween& o);
  ~Tween() override;

  float duration = 0.3f;
  float delay = 0;
  Ease ease = Ease::EaseOut;
  Vec2 scaleFrom{1, 1};
  Vec2 scaleTo{1, 1};
  Vec2 offsetFrom;
  Vec2 offsetTo;
  float rotationFrom = 0;
  float rotationTo = 0;
  float alphaFrom = 1;
  float alphaTo = 1;
  // Runs one after another; 0: for as long as the object lives, which suits
  // only a small, slow tween (the map's marker) with stepsPerSecond set.
  int loops = 1;
  // Above 0, the tween moves in that many steps a second instead of every
  // frame, sleeping in between: a small loop that never stops (a marker's
  // pulse) then costs a few frames a second, not all of them.
  float stepsPerSecond = 0;
  bool playOnAwake = true;
  // Left out for a player who asked for reduced motion (a squash, a bounce).
  bool reducible = false;
  // The object goes when the tween has run (a one-off effect).
  bool destroyAtEnd = false;

  void OnActivate() override;
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool Animate(const FrameClock& clock) override;
  // The share of the way at time fraction t (0 to 1) along an ease; Punch
  // comes back to 0 at 1.
  static float Eased(Ease ease, float t);

 private:
  struct Base {
    Vec2 scale{1, 1}, offset;
    float rotation = 0, alpha = 1;
  };
  void Apply(float k);
  // Advances by dt; false once the last run has ended.
  bool Step(float dt);
  Routine SteppedRoutine();
  bool playing_ = false;
  RoutineHandle stepping_;
  bool hasBase_ = false;
  float elapsed_ = 0;
  int loopsDone_ = 0;
  Base sprite_, text_, graphic_;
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
  float gravity = 0;    // World units per second squared, pulling down.
  float endSize = 1;    // Size at the end of a particle's life, as a share of size.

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
struct EnumNames<Ease> {
  static constexpr std::pair<const char*, Ease> values[] = {{"Linear", Ease::Linear},   {"EaseOut", Ease::EaseOut},
                                                            {"EaseIn", Ease::EaseIn},   {"EaseInOut", Ease::EaseInOut},
                                                            {"Back", Ease::Back},       {"Punch", Ease::Punch}};
};
template <>
struct EnumNames<TextAlign> {
  static constexpr std::pair<const char*, TextAlign> values[] = {
      {"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}};
};

// Registers the engine's own component types.
void RegisterEngineTypes(TypeRegistry& types);

}  // namespace m3
