/*
 * Turns an engine's events into JSON lines on a stream. Attach subscribes a handler for each event
 * type it traces; the handler picks the fields and hands them to Write, which puts the frame, the
 * time and the event name in front and ends the line. Board goes through Write as well, but is
 * called directly. Bomb kinds and colours are written by name, looked up in the shared tables. The
 * stream is held by reference and must outlive the writer's use of it, and the engine must stay
 * alive while attached.
 */
#include "play/Trace.h"

#include <cmath>

#include "pieces/GamePiece.h"
#include "platform/core/Widgets.h"

namespace m3::play {

namespace {
// BombType::None has no row in the table, so it reads "none".
const char* BombKindName(BombType type) {
  const BombKind* kind = FindBombKind(type);
  return kind ? kind->traceName : "none";
}

// A value that is not in the table reads "None", the same as MatchValue::None itself.
const char* ColorName(MatchValue value) {
  for (auto& [name, v] : EnumNames<MatchValue>::values)
    if (v == value) return name;
  return "None";
}
}  // namespace

// Rounds to the nearest multiple of step, halves away from zero; step must not be 0. With step
// 1e-4, 0.70001 becomes 7000, and 7000 / 10000 gives 0.7.
double Rounded(double value, double step) {
  // Divide by the inverse step: the quotient is the double nearest the
  // decimal, so it prints as short as it reads.
  const double r = std::round(value / step) / (1.0 / step);
  // A small negative such as -0.0000002 rounds to -0.0, which compares equal to 0 and is replaced
  // here.
  return r == 0 ? 0.0 : r;  // No "-0".
}

TraceWriter::TraceWriter(std::ostream& out) : out_(out) {}

TraceWriter::TraceWriter(Engine& engine, std::ostream& out) : out_(out) { Attach(engine); }

void TraceWriter::Detach() {
  subscriptions_.clear();
  // Write still works without an engine, but then gives frame 0 and time 0.
  engine_ = nullptr;
}

// Dropping the old subscriptions first keeps a second Attach to the same engine from writing each
// event twice. The handlers capture this, so the writer must stay at one address while attached.
void TraceWriter::Attach(Engine& engine) {
  Detach();
  engine_ = &engine;
  EventChannel& events = engine.events();
  subscriptions_.push_back(events.Subscribe<LogWritten>([this](const LogWritten& e) {
    Write("log", {{"level", ToString(e.level)}, {"text", std::string(e.text)}});
  }));
  subscriptions_.push_back(events.Subscribe<LabelChanged>([this](const LabelChanged& e) {
    Write("label", {{"object", e.label.gameObject().name}, {"text", e.label.text}});
  }));
  subscriptions_.push_back(events.Subscribe<SoundPlayed>([this](const SoundPlayed& e) {
    const AudioSource& source = e.source;
    // A source without a clip gives an empty name. Volume and pitch keep four decimals, so
    // 0.800000012 prints as 0.8.
    Write("sound", {{"clip", source.clip ? source.clip->name : std::string()},
                    {"volume", Rounded(source.volume, 1e-4)},
                    {"pitch", Rounded(source.pitch, 1e-4)}});
  }));
  subscriptions_.push_back(events.Subscribe<PauseChanged>(
      [this](const PauseChanged& e) { Write("pause", {{"paused", e.paused}}); }));
  subscriptions_.push_back(events.Subscribe<MusicStarted>([this](const MusicStarted& e) {
    Write("music", {{"clip", e.clip ? e.clip->name : std::string()}, {"volume", Rounded(e.volume, 1e-4)}, {"loop", e.loop}});
  }));
  subscriptions_.push_back(
      events.Subscribe<Vibrated>([this](const Vibrated& e) { Write("haptic", {{"ms", e.milliseconds}}); }));
  subscriptions_.push_back(events.Subscribe<SettingsChanged>([this](const SettingsChanged& e) {
    const Settings& s = e.settings;
    Write("settings", {{"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}});
  }));
  subscriptions_.push_back(events.Subscribe<StageChanged>([this](const StageChanged& e) { Write("stage", {{"stage", StageName(e.stage)}}); }));
  subscriptions_.push_back(events.Subscribe<PieceScored>([this](const PieceScored& e) {
    Write("score", {{"x", e.piece.xIndex},
                    {"y", e.piece.yIndex},
                    {"matchValue", ColorName(e.piece.matchValue)},
                    {"multiplier", e.multiplier},
                    {"bonus", e.bonus},
                    {"points", e.points},
                    {"total", e.total}});
  }));
  subscriptions_.push_back(events.Subscribe<MovesChanged>([this](const MovesChanged& e) { Write("moves", {{"movesLeft", e.movesLeft}}); }));
  subscriptions_.push_back(events.Subscribe<BombMade>([this](const BombMade& e) {
    Write("bomb", {{"x", e.bomb.xIndex},
                   {"y", e.bomb.yIndex},
                   {"kind", BombKindName(e.bomb.bombType)},
                   {"matchValue", ColorName(e.bomb.matchValue)}});
  }));
  subscriptions_.push_back(events.Subscribe<ComboFired>([this](const ComboFired& e) {
    Write("combo", {{"kind", e.kind}, {"x", e.x}, {"y", e.y}});
  }));
  subscriptions_.push_back(events.Subscribe<FinalePiece>([this](const FinalePiece& e) {
    // The kind is a BombType here and needs its name looked up, unlike the combo's kind, which is
    // already text.
    Write("finale", {{"x", e.x}, {"y", e.y}, {"kind", BombKindName(e.kind)}});
  }));
  subscriptions_.push_back(
      events.Subscribe<CageBroken>([this](const CageBroken& e) { Write("cage", {{"x", e.x}, {"y", e.y}}); }));
  subscriptions_.push_back(events.Subscribe<PieceCollected>([this](const PieceCollected& e) {
    Write("collected", {{"goal", e.goalIndex}, {"left", e.numberLeft}});
  }));
  subscriptions_.push_back(events.Subscribe<TimeChanged>([this](const TimeChanged& e) { Write("time", {{"timeLeft", e.timeLeft}}); }));
  subscriptions_.push_back(events.Subscribe<EffectPlayed>([this](const EffectPlayed& e) { Write("fx", {{"kind", e.kind}, {"x", e.x}, {"y", e.y}}); }));
  subscriptions_.push_back(events.Subscribe<CelebrationShown>([this](const CelebrationShown& e) {
    // One event serves both celebrations, and the kind field tells them apart.
    Write("celebration", {{"kind", e.campaignComplete ? "campaign" : "chapter"},
                          {"chapter", e.chapter},
                          {"stars", e.stars},
                          {"maxStars", e.maxStars}});
  }));
  subscriptions_.push_back(events.Subscribe<TipShown>([this](const TipShown& e) {
    Write("tip", {{"tip", e.tip}, {"x1", e.x1}, {"y1", e.y1}, {"x2", e.x2}, {"y2", e.y2}});
  }));
  subscriptions_.push_back(events.Subscribe<HintShown>([this](const HintShown& e) {
    Write("hint", {{"x1", e.x1}, {"y1", e.y1}, {"x2", e.x2}, {"y2", e.y2}});
  }));
  subscriptions_.push_back(events.Subscribe<LevelResult>([this](const LevelResult& e) {
    Write("result", {{"winner", e.winner},
                     {"score", e.score},
                     {"stars", e.stars},
                     {"movesLeft", e.movesLeft},
                     {"timeLeft", e.timeLeft}});
  }));
}

// The fields must be a JSON object, which a brace list of name and value pairs becomes. Five moves
// left at frame 12 and time 0.2 give {"frame":12,"t":0.2,"event":"moves","movesLeft":5}. The dump
// is compact and escapes line breaks inside texts, so one event stays on one line.
void TraceWriter::Write(const char* event, TraceJson fields) {
  TraceJson line;
  line["frame"] = engine_ ? engine_->clock().frameCount : 0;
  line["t"] = Rounded(engine_ ? engine_->clock().time : 0);
  line["event"] = event;
  // Keys keep the order in which they were added, so the three above stay in front. A field with
  // one of their names would replace that value in place.
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  // A text that slipped through unescaped must not end the run that is
  // being traced: its bad bytes are written as U+FFFD instead of throwing.
  out_ << line.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) << '\n';
}

// Writes the rows as one array under "rows"; the caller chooses the moment, as no subscription
// leads here.
void TraceWriter::Board(const std::vector<std::string>& rows) { Write("board", {{"rows", rows}}); }

}  // namespace m3::play
