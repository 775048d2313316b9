// The engine's own component types in the field registry, and the vec2 codec
// that only they use.
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Widgets.h"

namespace m3 {

// How a Vec2 field is read, remapped and written. JSON holds it as an array of two numbers, x
// first: [1.5, -2] reads as x 1.5 and y -2, and toJson gives the same form back.
FieldType Codec<Vec2>::Make() {
  FieldType t{FieldKind::Vec2, "vec2"};
  t.read = [](const Json& j, void* v, ReadContext& ctx, const std::string& path) {
    // Read into a local pair first, so that a failed read returns before v is touched and the
    // field keeps the value it had.
    float f[2];
    if (!detail::ReadFloats(j, f, 2, ctx, path, "[x, y]")) return false;
    *static_cast<Vec2*>(v) = {f[0], f[1]};
    return true;
  };
  // Two plain numbers refer to no object, so a RefMap has nothing to change in them.
  t.remap = [](void*, const RefMap&) {};
  t.toJson = [](const void* v) {
    // The pointer comes untyped and the cast checks nothing: v must point at a Vec2.
    auto* p = static_cast<const Vec2*>(v);
    return Json::array({p->x, p->y});
  };
  return t;
}

// Ties each component's fields, by pointer to member, to a name and a help text, with limits where
// given. A new field needs its line here, and also one in the copy constructor where that is
// written out by hand (Camera, Graphic, Tween, ParticleEmitter); left out there, a copy would get
// the default instead of the value.
void RegisterEngineTypes(TypeRegistry& types) {
  types.Add<SpriteRenderer>("SpriteRenderer", "Shows a sprite in the world.", [](auto& t) {
    t.Field("sprite", &SpriteRenderer::sprite, "The picture.");
    t.Field("color", &SpriteRenderer::color, "Tint, red, green, blue, alpha in 0 to 1.");
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder, "Higher draws on top.");
    t.Field("size", &SpriteRenderer::size, "Side of the drawn square in world units (a cell is 1).", {.min = 0});
    // A Tween on the same object writes scale, offset, rotation and the alpha of color, working
    // from the values it found when it first played.
    t.Field("scale", &SpriteRenderer::scale, "Width and height factors of the drawn square.");
    t.Field("offset", &SpriteRenderer::offset, "Drawn this far from its object, world units.");
    t.Field("rotation", &SpriteRenderer::rotation, "Drawn turned by this many degrees, counter-clockwise.");
    // The limit stays under one half so that a middle is left to stretch: two opposite frames of
    // 0.49 take 0.98 of the picture and leave 0.02.
    t.Field("sliceBorder", &SpriteRenderer::sliceBorder,
            "Share of the picture on each side kept as a frame when stretched (0: stretched whole).",
            {.min = 0, .max = 0.49});
    t.Field("sliceWidth", &SpriteRenderer::sliceWidth, "Drawn width of that frame, world units.", {.min = 0});
  });
  types.Add<WorldText>("WorldText", "A label in the world, centred on its object.", [](auto& t) {
    t.Field("text", &WorldText::text, "The text; \\n breaks the line.");
    t.Field("fontSize", &WorldText::fontSize, "Height of the letters, world units.", {.min = 0});
    t.Field("color", &WorldText::color, "Colour of the letters.");
    t.Field("outlineWidth", &WorldText::outlineWidth, "Rim around the letters, world units (0: none).", {.min = 0});
    t.Field("outlineColor", &WorldText::outlineColor, "Colour of the rim.");
    // A Tween can scale, shift and fade a label but not turn it, as there is no rotation here for
    // it to write.
    t.Field("scale", &WorldText::scale, "Drawn larger or smaller about its centre.");
    t.Field("offset", &WorldText::offset, "Drawn this far from its object, world units.");
    t.Field("sortingOrder", &WorldText::sortingOrder, "Higher draws on top.");
  });
  // Camera::Main looks for the tag first and falls back on whatever Camera the world finds, so the
  // tag matters once there are several.
  types.Add<Camera>("Camera", "An orthographic camera; tag it MainCamera.", [](auto& t) {
    // Has to be above 0, since WorldToScreen divides by it. With 5 on a screen 1000 pixels high, a
    // world unit is 500 / 5 = 100 pixels.
    t.Field("orthographicSize", &Camera::orthographicSize, "Half the visible height in world units.");
    t.Field("backgroundColor", &Camera::backgroundColor, "Colour behind everything.");
    t.Field("backgroundSprite", &Camera::backgroundSprite,
            "Picture behind the world, covering the screen and keeping its shape; may be null.");
  });
  types.Add<BoxCollider2D>("BoxCollider2D", "Makes the object reachable by the pointer.", [](auto& t) {
    // The full sides, not half of them: Contains reaches half of each to either side of the
    // centre, edges included.
    t.Field("size", &BoxCollider2D::size, "Width and height in world units.");
    t.Field("offset", &BoxCollider2D::offset, "Centre relative to the object.");
  });
  types.Add<Canvas>("Canvas", "The root of a user-interface tree.", [](auto& t) {
    // Canvas::Scale uses only the height: 1920 units on an area 960 pixels high make 0.5 pixels a
    // unit.
    t.Field("referenceResolution", &Canvas::referenceResolution, "Canvas units of the reference screen.");
    t.Field("sortingOrder", &Canvas::sortingOrder, "Higher draws on top.");
    // The smaller of two scales wins. On an area of 480 by 960 pixels with a reference height of
    // 1920 and a minWidth of 1080, the height gives 0.5 and the width 480 / 1080 = 0.44, so 0.44
    // is used and all 1080 units fit.
    t.Field("minWidth", &Canvas::minWidth,
            "Canvas units the screen always shows across: on a narrower screen the canvas scales to its width "
            "instead of its height (0: always by the height).");
    // Again the tighter side decides: 1600, 900 on an area of 1600 by 720 pixels gives 1 and 0.8,
    // so the scale is 0.8 and 2000 by 900 units are visible.
    t.Field("landscapeMinSize", &Canvas::landscapeMinSize,
            "On a screen wider than tall, canvas units that always fit across and down (a side of 0 sets no "
            "bound; 0, 0: the portrait rules above).",
            {.min = 0});
    // The insets come off before the scale is worked out, so this changes the size of the canvas's
    // contents as well as their place.
    t.Field("insideSafeArea", &Canvas::insideSafeArea,
            "Lays the canvas out within the screen's safe area (clear of notches and the home bar) rather than "
            "over the whole screen.");
  });
  types.Add<RectTransform>("RectTransform", "A user-interface rectangle.", [](auto& t) {
    // Anchors apart make the rectangle follow its parent: x from 0.25 to 0.75 in a parent 800 wide
    // gives 400, plus sizeDelta.x. Anchors together give 0, and sizeDelta is then the whole size.
    t.Field("anchorMin", &RectTransform::anchorMin, "Lower left anchor, as a fraction of the parent.");
    t.Field("anchorMax", &RectTransform::anchorMax, "Upper right anchor, as a fraction of the parent.");
    // Also picks the point between the anchors that anchoredPosition counts from: x 0 is the left
    // anchor, 1 the right one, 0.5 midway.
    t.Field("pivot", &RectTransform::pivot, "The point that the anchored position places, as a fraction of itself.");
    t.Field("anchoredPosition", &RectTransform::anchoredPosition, "From the anchors to the pivot, canvas units.");
    t.Field("sizeDelta", &RectTransform::sizeDelta, "Size beyond the anchors, canvas units.");
  });
  // RectTransform::PlacedIn swaps all five values at once and never mixes the two sets; SetWidth
  // writes sizeDelta.x in both.
  types.Add<LandscapeRect>(
      "LandscapeRect",
      "The place of the object's RectTransform on a screen wider than tall; a field left out takes the "
      "RectTransform's default, not its portrait value.",
      [](auto& t) {
        t.Field("anchorMin", &LandscapeRect::anchorMin, "Lower left anchor, as a fraction of the parent.");
        t.Field("anchorMax", &LandscapeRect::anchorMax, "Upper right anchor, as a fraction of the parent.");
        t.Field("pivot", &LandscapeRect::pivot,
                "The point that the anchored position places, as a fraction of itself.");
        t.Field("anchoredPosition", &LandscapeRect::anchoredPosition, "From the anchors to the pivot, canvas units.");
        t.Field("sizeDelta", &LandscapeRect::sizeDelta, "Size beyond the anchors, canvas units.");
      });
  types.Add<Graphic>("Graphic", "A plain coloured user-interface rectangle.", [](auto& t) {
    t.Field("color", &Graphic::color, "Colour.");
    // CrossFadeAlpha writes this same field, so after a fade it holds the opacity reached, and the
    // next fade starts from there.
    t.Field("alpha", &Graphic::alpha, "Opacity factor before the first fade.");
    t.Field("raycastTarget", &Graphic::raycastTarget, "Unused by the pointer; kept for designers.");
    t.Field("scale", &Graphic::scale, "Drawn stretched about the rectangle's centre by these factors.");
    t.Field("offset", &Graphic::offset, "Drawn this far from the rectangle, canvas units.");
  });
  types.Add<Image>("Image", "A user-interface picture, simple or filled.", [](auto& t) {
    // Names Graphic as the base, so its colour, alpha, scale and offset are not listed again. The
    // word template is required because the type of t depends on the lambda's auto parameter.
    t.template Base<Graphic>();
    t.Field("sprite", &Image::sprite, "The picture.");
    t.Field("type", &Image::type, "Simple or Filled.");
    t.Field("fillMethod", &Image::fillMethod, "How a filled image fills.");
    t.Field("fillOrigin", &Image::fillOrigin, "Where the fill starts.");
    t.Field("fillClockwise", &Image::fillClockwise, "Direction of a radial fill.");
    t.Field("fillAmount", &Image::fillAmount, "Filled fraction, 0 to 1.");
    // A border of 0.25 on a picture 64 pixels wide keeps 16 on each side and leaves 32 between
    // them to stretch.
    t.Field("sliceBorder", &Image::sliceBorder,
            "Share of the picture on each side kept as a frame when a simple image is stretched (0: stretched "
            "whole).",
            {.min = 0, .max = 0.49});
    t.Field("sliceWidth", &Image::sliceWidth, "Drawn width of that frame, canvas units.", {.min = 0});
    t.Field("cover", &Image::cover,
            "A simple image covers its rectangle keeping the picture's shape, cut at the sides or the top and "
            "bottom.");
  });
  types.Add<Text>("Text", "A text label.", [](auto& t) {
    t.template Base<Graphic>();
    // Code that changes the label at run time should go through Text::SetText, which publishes
    // LabelChanged; a direct write to the field tells no one.
    t.Field("text", &Text::text, "The text; \\n breaks the line.");
    t.Field("fontSize", &Text::fontSize, "Canvas units.");
    t.Field("alignment", &Text::alignment, "Left, Center or Right.");
    t.Field("outlineWidth", &Text::outlineWidth, "Rim around the letters, canvas units (0: none).", {.min = 0});
    t.Field("outlineColor", &Text::outlineColor, "Colour of the rim.");
  });
  types.Add<Slider>("Slider", "A bar that fills from minValue to maxValue.", [](auto& t) {
    t.Field("minValue", &Slider::minValue, "Value of an empty bar.");
    t.Field("maxValue", &Slider::maxValue, "Value of a full bar.");
    // With 0 to 20, a value of 25 stays 25 here while NormalizedValue gives 1. Equal ends count as
    // an empty bar.
    t.Field("value", &Slider::value, "Current value; kept unclamped, drawn clamped.");
    t.Field("fillRect", &Slider::fillRect, "The rectangle drawn as the filled part.");
  });
  types.Add<Button>("Button", "A control that runs its actions when clicked.", [](auto& t) {
    // Button::Click runs them in the order of the list.
    t.Field("onClick", &Button::onClick, "Actions, each {\"target\": \"#id\", \"action\": \"Type.Operation\"}.");
    // Tested in Click itself, so it holds back calls from code as well as the pointer.
    t.Field("interactable", &Button::interactable, "Whether clicks count.");
  });
  types.Add<AudioSource>("AudioSource", "Plays a sound clip.", [](auto& t) {
    t.Field("clip", &AudioSource::clip, "The clip.");
    t.Field("volume", &AudioSource::volume, "0 to 1.");
    // A clip of 3 seconds at 1.5 counts as sounding for 2. At 0 or below, IsSounding says no.
    t.Field("pitch", &AudioSource::pitch, "Playback speed factor.");
    t.Field("maxCopies", &AudioSource::maxCopies,
            "How many copies of the clip may sound at once, this one among them; the oldest fade out to make room. "
            "0: any number.",
            {.min = 0});
  });
  types.Add<ParticleEmitter>("ParticleEmitter", "A burst of particles.", [](auto& t) {
    t.Field("material", &ParticleEmitter::material, "Picture the particles are drawn with.");
    t.Field("color", &ParticleEmitter::color, "Particle colour.");
    t.Field("burstCount", &ParticleEmitter::burstCount, "Particles per burst.");
    // Also sets the pace of a looping emitter, which bursts every half of it: at 2 seconds a new
    // burst comes each second, while the one before is still alive.
    t.Field("duration", &ParticleEmitter::duration, "Seconds a particle lives.");
    // The top speed: each particle draws a share from 0.4 to 1 of it, so 5 gives 2 to 5.
    t.Field("speed", &ParticleEmitter::speed, "World units per second.");
    t.Field("size", &ParticleEmitter::size, "World units.");
    t.Field("playOnAwake", &ParticleEmitter::playOnAwake, "Bursts when activated.");
    t.Field("loop", &ParticleEmitter::loop, "Keeps bursting while playing.");
    // Between steps the particles stand still, then move by all the time passed since the last
    // one: at 10, about 0.1 seconds at once.
    t.Field("frameRate", &ParticleEmitter::frameRate,
            "Times a second a looping emitter moves its particles (0: every frame); for slow effects that stay in "
            "place, such as glows, so that a still screen wakes only for those steps.",
            {.min = 0});
    t.Field("gravity", &ParticleEmitter::gravity, "Pull downwards, world units per second squared.");
    t.Field("endSize", &ParticleEmitter::endSize, "Size at the end of a particle's life, as a share of size.",
            {.min = 0});
  });
  types.Add<Tween>("Tween",
                   "Animates how its object is drawn (scale, offset, rotation, opacity of its SpriteRenderer, "
                   "WorldText and graphics) once or a few times, then stops.",
                   [](auto& t) {
                     // At 0 the tween jumps to its end on the first step after the delay.
                     t.Field("duration", &Tween::duration, "Seconds of one run, game time.", {.min = 0});
                     // Waited for once per Play; further loops start straight from the end of the
                     // delay.
                     t.Field("delay", &Tween::delay, "Seconds before it starts.", {.min = 0});
                     t.Field("ease", &Tween::ease,
                             "Linear, EaseOut, EaseIn, EaseInOut, Back (overshoots) or Punch (out to the \"to\" "
                             "values and back).");
                     // Multiplied with the object's own scale: 2 on a sprite scaled 0.5 draws it
                     // at 1. Where from and to are equal the tween leaves the scale alone, free
                     // for another tween, and the same goes for offset, rotation and alpha.
                     t.Field("scaleFrom", &Tween::scaleFrom, "Scale factors at the start.");
                     t.Field("scaleTo", &Tween::scaleTo, "Scale factors at the end.");
                     // Added to the display's own offset, not put in its place.
                     t.Field("offsetFrom", &Tween::offsetFrom, "Offset at the start (world or canvas units).");
                     t.Field("offsetTo", &Tween::offsetTo, "Offset at the end.");
                     t.Field("rotationFrom", &Tween::rotationFrom, "Degrees at the start.");
                     t.Field("rotationTo", &Tween::rotationTo, "Degrees at the end.");
                     // Multiplied with the display's own alpha: 0.5 on a colour of alpha 0.8 gives
                     // 0.4.
                     t.Field("alphaFrom", &Tween::alphaFrom, "Opacity factor at the start.");
                     t.Field("alphaTo", &Tween::alphaTo, "Opacity factor at the end.");
                     // With 0 the last run never comes, and so neither does the removal by
                     // destroyAtEnd.
                     t.Field("loops", &Tween::loops,
                             "Runs, one after another; 0: for as long as the object lives (with stepsPerSecond, for "
                             "a small slow loop).",
                             {.min = 0, .max = 100});
                     // Above 0 a routine drives the tween instead of the frames: 20 waits 0.05
                     // seconds and then moves it on by 0.05.
                     t.Field("stepsPerSecond", &Tween::stepsPerSecond,
                             "Steps a second, sleeping in between; 0: every frame.", {.min = 0, .max = 60});
                     t.Field("playOnAwake", &Tween::playOnAwake, "Plays when activated.");
                     // An object with destroyAtEnd is still removed then, after delay + duration.
                     t.Field("reducible", &Tween::reducible,
                             "Left out when the player asks for reduced motion (a squash, a bounce).");
                     t.Field("destroyAtEnd", &Tween::destroyAtEnd, "Removes its object once it has run.");
                   });
}

}  // namespace m3
