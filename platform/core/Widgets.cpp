/*
 * Runs the engine's visible and audible components: it converts between world, canvas and screen,
 * fades and tweens displays, passes on clicks, starts sounds and moves particles. What moves by
 * the frame registers with the engine through AddAnimated, has its Animate return whether it is
 * still busy, and unregisters in its destructor. Rectangles are worked out on request from the
 * nearest parent up to a canvas, whose scale turns canvas units into pixels. World and canvas y
 * run upwards and screen y downwards, so each conversion flips it. Headless engines get no shakes,
 * tween motion or particles.
 */
#include "platform/core/Widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace m3 {

// --- World -------------------------------------------------------------------

Camera::Camera(const Camera& o)
    : Component(o),
      orthographicSize(o.orthographicSize),
      backgroundColor(o.backgroundColor),
      backgroundSprite(o.backgroundSprite) {}

// The engine was given this very pointer by AddAnimated and must not keep it past the object's
// life. A camera without an owner has no engine to reach.
Camera::~Camera() {
  if (GameObject* o = owner()) o->engine().RemoveAnimated(this);
}

// Starts a shake, or replaces the running one if at least as strong as what is left of it. What is
// left falls in a straight line: halfway through a shake of 0.4, a new one needs 0.2 to take over.
void Camera::Shake(float amplitude, float duration) {
  Engine& e = engine();
  if (e.headless() || e.services().settings().reduceMotion || amplitude <= 0 || duration <= 0) return;
  // A bigger blast during a shake takes over; a smaller one is lost in it.
  const float left = shakeDuration_ > 0 ? shakeAmplitude_ * (1 - Clamp01(shakeElapsed_ / shakeDuration_)) : 0;
  if (amplitude < left) return;
  shakeAmplitude_ = amplitude;
  shakeDuration_ = duration;
  shakeElapsed_ = 0;
  e.AddAnimated(this);
}

// Two sines of unrelated periods: a shake that looks restless and draws
// nothing from any generator.
bool Camera::Animate(const FrameClock& clock) {
  shakeElapsed_ += clock.deltaTime;
  if (shakeDuration_ <= 0 || shakeElapsed_ >= shakeDuration_) {
    shakeOffset_ = {};
    shakeDuration_ = 0;
    return false;
  }
  // Squared below, so the shake dies down quickly at first and ends softly: halfway through, a
  // quarter of the amplitude remains.
  const float fade = 1 - shakeElapsed_ / shakeDuration_;
  const float a = shakeAmplitude_ * fade * fade, t = shakeElapsed_;
  shakeOffset_ = {a * std::sin(t * 71.0f), a * std::sin(t * 53.0f + 1.3f)};
  return true;
}

// Null when no engine is current.
Camera* Camera::Main() {
  const Engine* e = Engine::Current();
  return e ? Main(*e) : nullptr;
}

// A tagged object without a Camera does not end the search; a Camera found anywhere in the world
// then serves.
Camera* Camera::Main(const Engine& e) {
  if (GameObject* tagged = e.world().FindWithTag("MainCamera"))
    if (auto* c = tagged->GetComponent<Camera>()) return c;
  return e.world().FindObjectOfType<Camera>();
}

// Half the screen height shows orthographicSize units. On 1080 by 1920 pixels with a size of 8 a
// unit is 960 / 8 = 120 pixels, so a point 1 right of and 2 above the camera lands at 660, 720.
// The shake offset takes no part.
Vec2 Camera::WorldToScreen(const Vec3& world) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const float unitsToPixels = (h * 0.5f) / orthographicSize;
  const Vec3 c = gameObject().position();
  return {w * 0.5f + (world.x - c.x) * unitsToPixels, h * 0.5f - (world.y - c.y) * unitsToPixels};
}

// The reverse of WorldToScreen: on that same screen, 660, 720 gives back 1 right and 2 up. A pixel
// has no depth, so z is 0.
Vec3 Camera::ScreenToWorld(float x, float y) const {
  const Engine& e = engine();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  const float pixelsToUnits = orthographicSize / (h * 0.5f);
  const Vec3 c = gameObject().position();
  return {c.x + (x - w * 0.5f) * pixelsToUnits, c.y + (h * 0.5f - y) * pixelsToUnits, 0};
}

// Ignores z and any rotation, and counts the edges as inside: a box 1 wide centred on x 3 takes
// 2.5 to 3.5.
bool BoxCollider2D::Contains(const Vec3& world) const {
  const Vec3 p = gameObject().position();
  const float cx = p.x + offset.x, cy = p.y + offset.y;
  return world.x >= cx - size.x * 0.5f && world.x <= cx + size.x * 0.5f && world.y >= cy - size.y * 0.5f &&
         world.y <= cy + size.y * 0.5f;
}

// --- User interface ----------------------------------------------------------

namespace {
// The part of the screen a canvas lays out in, in pixels.
Rect LayoutArea(const Canvas& canvas) {
  const Engine& e = canvas.engine();
  const SafeArea inset = canvas.insideSafeArea ? e.safeArea() : SafeArea{};
  // At least one pixel each way, so that the scales made from the area stay above 0 even if the
  // insets eat up the screen.
  const float w = std::max(1.0f, static_cast<float>(e.screenWidth()) - inset.left - inset.right);
  const float h = std::max(1.0f, static_cast<float>(e.screenHeight()) - inset.top - inset.bottom);
  // The origin is the lower left corner with y upwards, hence the bottom inset and not the top
  // one.
  return {inset.left, inset.bottom, w, h};
}
}  // namespace

// Pixels per canvas unit. Callers divide by it to get canvas units and multiply to get pixels.
float Canvas::Scale() const {
  const Rect area = LayoutArea(*this);
  if (engine().landscape() && (landscapeMinSize.x > 0 || landscapeMinSize.y > 0)) {
    // Infinity loses to any real bound, so a side of 0 simply drops out; the test above makes sure
    // that at least one side sets a bound.
    float s = std::numeric_limits<float>::infinity();
    if (landscapeMinSize.x > 0) s = std::min(s, area.w / landscapeMinSize.x);
    if (landscapeMinSize.y > 0) s = std::min(s, area.h / landscapeMinSize.y);
    return s;
  }
  const float byHeight = area.h / std::max(1.0f, referenceResolution.y);
  if (minWidth <= 0) return byHeight;
  return std::min(byHeight, area.w / minWidth);
}

// The layout area in canvas units, its corner moved in by the insets: at scale 0.5, a left inset
// of 40 pixels makes x 80.
Rect Canvas::CanvasRect() const {
  const float s = Scale();
  const Rect area = LayoutArea(*this);
  return {area.x / s, area.y / s, area.w / s, area.h / s};
}

// The nearest ancestor with a rectangle or a canvas counts, and objects with neither are passed
// over. Where one has both, its RectTransform wins. With no such ancestor, the object's own canvas
// is the parent, and failing that the whole screen in pixels.
Rect RectTransform::ParentRect() const {
  for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
    if (auto* r = p->GetComponent<RectTransform>()) return r->WorldRect();
    if (auto* c = p->GetComponent<Canvas>()) return c->CanvasRect();
  }
  if (auto* c = gameObject().GetComponent<Canvas>()) return c->CanvasRect();
  return {0, 0, static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight())};
}

// In a parent of 1000 by 500 at 0, 0, anchors from 0, 0 to 1, 1 with sizeDelta -40, -20 give 960
// by 480. A pivot of 0.5, 0.5 with no offset sits at 500, 250, so the corner is 500 - 480 = 20 and
// 250 - 240 = 10: an even margin.
Rect RectTransform::PlacedIn(const Rect& p) const {
  // Looked up only in landscape: portrait screens, and every headless run,
  // pay nothing for the other layout.
  const LandscapeRect* other = engine().landscape() ? gameObject().GetComponent<LandscapeRect>() : nullptr;
  const Vec2& aMin = other ? other->anchorMin : anchorMin;
  const Vec2& aMax = other ? other->anchorMax : anchorMax;
  const Vec2& piv = other ? other->pivot : pivot;
  const Vec2& pos = other ? other->anchoredPosition : anchoredPosition;
  const Vec2& size = other ? other->sizeDelta : sizeDelta;
  const float w = p.w * (aMax.x - aMin.x) + size.x;
  const float h = p.h * (aMax.y - aMin.y) + size.y;
  const float refX = p.x + p.w * (aMin.x + (aMax.x - aMin.x) * piv.x);
  const float refY = p.y + p.h * (aMin.y + (aMax.y - aMin.y) * piv.y);
  const float px = refX + pos.x, py = refY + pos.y;
  return {px - piv.x * w, py - piv.y * h, w, h};
}

// In pixels from the top left. On a screen 1000 high at scale 2, a rectangle with y 100 and height
// 50 has its top at 1000 - 150 * 2 = 700. Outside any canvas there is no scale, and the result is
// an empty rectangle.
Rect RectTransform::ScreenRect() const {
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &gameObject(); o && !canvas; o = o->parent()) canvas = o->GetComponent<Canvas>();
  if (!canvas) return {};
  const float s = canvas->Scale();
  const Rect r = WorldRect();
  return {r.x * s, static_cast<float>(engine().screenHeight()) - (r.y + r.h) * s, r.w * s, r.h * s};
}

// A width set while the game runs (a row as wide as its goals) holds in
// both layouts. A landscape place that stretches takes the parent as it is
// now, which is exact while the parent does not change size between them.
void RectTransform::SetWidth(float w) {
  // The width formula of PlacedIn solved for sizeDelta.x: anchors spanning half of a parent 800
  // wide give 400, so a width of 500 needs 100.
  const Rect p = ParentRect();
  sizeDelta.x = w - p.w * (anchorMax.x - anchorMin.x);
  if (auto* other = gameObject().GetComponent<LandscapeRect>())
    other->sizeDelta.x = w - p.w * (other->anchorMax.x - other->anchorMin.x);
}

// Running fades and the tint are not copied: a copy made in mid-fade keeps the alpha reached so
// far and stays there.
Graphic::Graphic(const Graphic& o)
    : Component(o), color(o.color), alpha(o.alpha), raycastTarget(o.raycastTarget), scale(o.scale), offset(o.offset) {}

Graphic::~Graphic() {
  if (GameObject* o = owner()) o->engine().RemoveAnimated(this);
}

void Graphic::OnCreate() {}

void Graphic::StartAnimating() { engine().AddAnimated(this); }

// Starts from the present alpha, so a fade that interrupts another does not jump. A duration of 0
// or less sets the target at once and drops the running fade, which would otherwise overwrite it
// on the next frame.
void Graphic::CrossFadeAlpha(float target, float duration, bool ignoreTimeScale) {
  if (duration <= 0) {
    fade_.active = false;
    alpha = target;
    return;
  }
  fade_ = {true, alpha, target, duration, 0, ignoreTimeScale};
  StartAnimating();
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  Color to = target;
  // Keeps the tint's opacity as it is now, even if a fade being replaced was still changing it.
  if (!useAlpha) to.a = tint_.a;
  if (duration <= 0) {
    tintFade_.active = false;
    tint_ = to;
    return;
  }
  tintFade_ = {true, tint_, to, duration, 0, ignoreTimeScale};
  StartAnimating();
}

// Fades work on tint_ and alpha, not on color, which can therefore be changed while they run.
Color Graphic::DrawnColor() const {
  Color c = color * tint_;
  c.a *= alpha;
  return c;
}

// Steps both fades, each on its own clock: one that ignores the time scale goes on while game time
// stands still. The divisions need durations above 0, which the two CrossFade calls see to by
// starting no other fade.
bool Graphic::Animate(const FrameClock& clock) {
  if (fade_.active) {
    fade_.elapsed += fade_.realtime ? clock.unscaledDeltaTime : clock.deltaTime;
    const float t = Clamp01(fade_.elapsed / fade_.duration);
    alpha = fade_.from + (fade_.to - fade_.from) * t;
    if (t >= 1) fade_.active = false;
  }
  if (tintFade_.active) {
    tintFade_.elapsed += tintFade_.realtime ? clock.unscaledDeltaTime : clock.deltaTime;
    const float t = Clamp01(tintFade_.elapsed / tintFade_.duration);
    tint_ = Lerp(tintFade_.from, tintFade_.to, t);
    if (t >= 1) tintFade_.active = false;
  }
  return fade_.active || tintFade_.active;
}

// Setting the same text again publishes nothing, so callers may do it every frame. Without an
// owner the text changes but there is nowhere to announce it.
void Text::SetText(const std::string& value) {
  if (value == text) return;
  text = value;
  if (GameObject* o = owner()) o->engine().events().Publish(LabelChanged{*this});
}

// From 10 to 20, a value of 15 gives 0.5. Equal ends would divide by zero and count as empty.
float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Button::Click() {
  if (!interactable) return;
  const TypeRegistry* types = engine().types();
  if (!types) return;
  // A bound operation may reload the scene; copy the bindings first.
  const std::vector<ActionBinding> bindings = onClick;
  for (auto& b : bindings) types->Invoke(b);
}

// A click counts only if the pointer was accepted both here, when pressed, and again in
// OnPointerClick.
void Button::OnPointerDown() { isArmed_ = PointerAccepted(gameObject()); }

void Button::OnPointerClick() {
  const bool armed = isArmed_;
  // Disarmed before Click runs, so that one press gives one click at most, and since an action may
  // reload the scene, nothing here is touched after it.
  isArmed_ = false;
  if (armed && PointerAccepted(gameObject())) Click();
}

// --- Motion ----------------------------------------------------------------------

Tween::Tween(const Tween& o)
    : Component(o),
      duration(o.duration),
      delay(o.delay),
      ease(o.ease),
      scaleFrom(o.scaleFrom),
      scaleTo(o.scaleTo),
      offsetFrom(o.offsetFrom),
      offsetTo(o.offsetTo),
      rotationFrom(o.rotationFrom),
      rotationTo(o.rotationTo),
      alphaFrom(o.alphaFrom),
      alphaTo(o.alphaTo),
      loops(o.loops),
      stepsPerSecond(o.stepsPerSecond),
      playOnAwake(o.playOnAwake),
      reducible(o.reducible),
      destroyAtEnd(o.destroyAtEnd) {}

Tween::~Tween() {
  if (GameObject* o = owner()) o->engine().RemoveAnimated(this);
}

// Runs at each activation, so an object shown again plays from the start.
void Tween::OnActivate() {
  if (playOnAwake) Play();
}

// Maps progress to a share of the way, with t held to 0 to 1 first. Back passes 1 before settling
// on it, and Punch comes home to 0, so callers must not expect the result to end at 1.
float Tween::Eased(Ease ease, float t) {
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseOut: return 1 - (1 - t) * (1 - t);
    case Ease::EaseIn: return t * t;
    case Ease::EaseInOut: return t * t * (3 - 2 * t);
    case Ease::Back: {
      // Past the end by a tenth, then back: a landing with some spring.
      const float c = 1.70158f, u = t - 1;
      return 1 + (c + 1) * u * u * u + c * u * u;
    }
    case Ease::Punch: return std::sin(t * kPi) * (1 - t * 0.5f);
  }
  return t;
}

void Tween::Play() {
  Engine& e = engine();
  if (e.headless() || (reducible && e.services().settings().reduceMotion)) {
    // Nothing is shown, but the object still goes away after the time of one run, so that the
    // game's world changes as it would with the motion.
    if (destroyAtEnd) e.world().Destroy(&gameObject(), delay + duration);
    return;
  }
  // The displays' own values are taken once, when nothing animates them yet,
  // so a tween played again mid-way ends where the first one started.
  if (!hasBase_) {
    if (auto* s = GetComponent<SpriteRenderer>()) sprite_ = {s->scale, s->offset, s->rotation, s->color.a};
    if (auto* t = GetComponent<WorldText>()) text_ = {t->scale, t->offset, 0, t->color.a};
    if (auto* g = GetComponent<Graphic>()) graphic_ = {g->scale, g->offset, 0, g->color.a};
    hasBase_ = true;
  }
  playing_ = true;
  elapsed_ = 0;
  loopsDone_ = 0;
  // Puts the start values on show now rather than at the first step. With a delay the displays
  // keep their look until it is over.
  if (delay <= 0) Apply(0);
  if (stepsPerSecond > 0) {
    // The routine of an earlier Play has to go first, or two would step the same tween and run it
    // at double speed.
    if (stepping_) e.StopRoutine(stepping_);
    stepping_ = StartRoutine(*this, SteppedRoutine());
  } else {
    e.AddAnimated(this);
  }
}

Routine Tween::SteppedRoutine() {
  const float step = 1.0f / stepsPerSecond;
  do co_await WaitSeconds(step);
  while (Step(step));
  // The routine is over; a kept handle would make a later Play or Stop try to stop it again.
  stepping_ = {};
}

// Ends the motion early but does not remove the object, whatever destroyAtEnd says. Punch goes to
// 0 because that is where it finishes; the other eases finish at 1.
void Tween::Stop() {
  if (!playing_) return;
  playing_ = false;
  if (stepping_) engine().StopRoutine(stepping_);
  stepping_ = {};
  // Back to how the displays were, as if the tween had ended.
  Apply(ease == Ease::Punch ? 0 : 1);
}

// Only what this tween moves is written, so that several tweens on one
// object may share the work (one swells it, another fades it later).
void Tween::Apply(float k) {
  auto mix = [k](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k}; };
  const bool scales = scaleFrom != scaleTo, moves = offsetFrom != offsetTo, turns = rotationFrom != rotationTo,
             fades = alphaFrom != alphaTo;
  const Vec2 scale = mix(scaleFrom, scaleTo), offset = mix(offsetFrom, offsetTo);
  const float rotation = rotationFrom + (rotationTo - rotationFrom) * k;
  const float alpha = alphaFrom + (alphaTo - alphaFrom) * k;
  auto apply = [&](const Base& base, Vec2& s, Vec2& o, float* r, float& a) {
    if (scales) s = {base.scale.x * scale.x, base.scale.y * scale.y};
    if (moves) o = {base.offset.x + offset.x, base.offset.y + offset.y};
    if (turns && r) *r = base.rotation + rotation;
    if (fades) a = base.alpha * alpha;
  };
  if (auto* s = GetComponent<SpriteRenderer>()) apply(sprite_, s->scale, s->offset, &s->rotation, s->color.a);
  if (auto* t = GetComponent<WorldText>()) apply(text_, t->scale, t->offset, nullptr, t->color.a);
  if (auto* g = GetComponent<Graphic>()) apply(graphic_, g->scale, g->offset, nullptr, g->color.a);
}

bool Tween::Animate(const FrameClock& clock) { return playing_ && Step(clock.deltaTime); }

// Moves on by dt and returns whether the tween still runs. With a delay of 0.5 and a duration of
// 1, an elapsed 0.75 is t 0.25. During the delay nothing is written.
bool Tween::Step(float dt) {
  if (!playing_) return false;
  elapsed_ += dt;
  if (elapsed_ < delay) return true;
  const float t = duration > 0 ? (elapsed_ - delay) / duration : 1;
  if (t < 1) {
    Apply(Eased(ease, t));
    return true;
  }
  // Lands exactly on the end values, however far the last step overshot the duration.
  Apply(Eased(ease, 1));
  if (loops <= 0 || ++loopsDone_ < loops) {
    // Back to the end of the delay, not to 0, so that later runs do not wait again.
    elapsed_ = delay;
    return true;
  }
  playing_ = false;
  if (destroyAtEnd) engine().world().Destroy(&gameObject());
  return false;
}

// --- Sound ---------------------------------------------------------------------

void AudioSource::Play() {
  if (!clip) return;
  isPlaying = true;
  Engine& e = engine();
  startedAt_ = e.clock().time;
  // Sound off silences the device, not the game: tools still hear it.
  if (e.services().audio() && e.services().settings().sound) e.services().audio()->Play(*this);
  e.events().Publish(SoundPlayed{*this});
}

// Worked out from the game clock, since isPlaying alone does not tell when a clip has run out: 2
// seconds at pitch 2 sound for 1.
bool AudioSource::IsSounding() const {
  if (!isPlaying || !clip || pitch <= 0) return false;
  return engine().clock().time - startedAt_ < static_cast<double>(clip->length / pitch);
}

// --- Particles -----------------------------------------------------------------

ParticleEmitter::ParticleEmitter(const ParticleEmitter& o)
    : Component(o),
      material(o.material),
      color(o.color),
      burstCount(o.burstCount),
      duration(o.duration),
      speed(o.speed),
      size(o.size),
      playOnAwake(o.playOnAwake),
      loop(o.loop),
      frameRate(o.frameRate),
      gravity(o.gravity),
      endSize(o.endSize) {}

namespace {
// A frame due on a step may come a hair early by the sum of its float steps;
// it still counts as the step's, rather than asking for one more frame.
constexpr double kSlotSlack = 1e-3;
// The number of the step that a time falls in. At 10 a second, 0.29999 gives 2.9999, and the slack
// lifts it to step 3.
double StepSlot(double time, float rate) { return std::floor(time * rate + kSlotSlack); }
}  // namespace

ParticleEmitter::~ParticleEmitter() {
  if (GameObject* o = owner()) o->engine().RemoveAnimated(this);
}

// An emitter on a hidden object neither starts nor keeps running: hidden
// effects (a piece's unused glow) would otherwise cost every frame.
void ParticleEmitter::OnActivate() {
  // An emitter already playing is not restarted, as that would throw away its live particles.
  if (playOnAwake && !playing_ && gameObject().activeInHierarchy()) Play();
}

void ParticleEmitter::Play() {
  // Seeded from the object's number on the first play only: the same object repeats its pattern
  // from run to run, while later bursts go on through the sequence and differ.
  if (playCount_ == 0) random_.Seed(gameObject().number());
  playing_ = true;
  lastStep_ = engine().clock().time;
  stepSlot_ = frameRate > 0 ? StepSlot(lastStep_, frameRate) : 0;
  ++playCount_;
  particles_.clear();
  // The particles of an engine that is never drawn are seen by no one and
  // change nothing else (their generator is their own): none are made, and
  // the emitter takes no time from the frames.
  if (engine().headless()) return;
  Burst();
  engine().AddAnimated(this);
}

// Live particles vanish at once. The emitter stays registered until its next Animate, which finds
// nothing left and returns false.
void ParticleEmitter::Stop() {
  playing_ = false;
  particles_.clear();
}

// Adds to the particles already flying, in all directions from the object's present position, and
// restarts the wait for the next burst.
void ParticleEmitter::Burst() {
  const Vec3 origin = gameObject().position();
  for (int i = 0; i < burstCount; ++i) {
    const float angle = random_.Range(0.0f, 2 * kPi);
    const float v = speed * random_.Range(0.4f, 1.0f);
    particles_.push_back({origin, {std::cos(angle) * v, std::sin(angle) * v, 0}, 0});
  }
  emitTimer_ = 0;
}

bool ParticleEmitter::Animate(const FrameClock& clock) {
  if (!gameObject().activeInHierarchy()) {
    Stop();
    return false;
  }
  float dt = clock.deltaTime;
  if (SteppedSlowly()) {
    const double slot = StepSlot(clock.time, frameRate);
    // Still within the step already shown: nothing moves, but true keeps the emitter running.
    if (slot <= stepSlot_) return true;
    dt = static_cast<float>(clock.time - lastStep_);
    stepSlot_ = slot;
  }
  lastStep_ = clock.time;
  for (auto& p : particles_) {
    p.age += dt;
    // Moves on the velocity from before this step; drag and gravity are felt from the next one.
    p.position = p.position + p.velocity * dt;
    p.velocity = p.velocity * 0.96f;
    p.velocity.y -= gravity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [&](const Particle& p) { return p.age >= duration; }),
                   particles_.end());
  // A looping emitter goes on even with no particles alive; any other is done once its last
  // particle has died.
  if (playing_ && loop) {
    emitTimer_ += dt;
    if (emitTimer_ >= duration * 0.5f) Burst();
  } else if (particles_.empty()) {
    playing_ = false;
  }
  return playing_ || !particles_.empty();
}

// StepSlot turned round: after step 29 at 10 a second, the next begins at (30 - 0.001) / 10 =
// 2.9999, so at 2.95 there are 0.0499 seconds to wait. An emitter that moves every frame gives 0,
// as does a step already due.
double ParticleEmitter::SecondsUntilChange() const {
  if (!SteppedSlowly()) return 0;
  return std::max(0.0, (stepSlot_ + 1 - kSlotSlack) / frameRate - engine().clock().time);
}

}  // namespace m3
