/*
 * Turns engine callbacks, log lines and game events into one JSON object per line on a stream the
 * writer only borrows. The callbacks pack their values into fields and pass them to Write, which
 * stamps them with the attached engine's clock. Game events arrive through a single shared
 * listener slot, engine events through an observer and a log sink, so both registrations have to
 * be undone before the writer goes away.
 */
#include "tools/sim/Trace.h"

#include <cmath>

#include "pieces/GamePiece.h"
#include "platform/core/Widgets.h"

namespace m3::sim {

namespace {
const char* BombKind(BombType type) {
  switch (type) {
    case BombType::Column: return "column";
    case BombType::Row: return "row";
    case BombType::Adjacent: return "adjacent";
    case BombType::Color: return "color";
    case BombType::None: break;
  }
  return "none";
}

// A linear search of the name table; a value without an entry comes out as "None".
const char* ColorName(MatchValue value) {
  for (auto& [name, v] : EnumNames<MatchValue>::values)
    if (v == value) return name;
  return "None";
}
}  // namespace

double Rounded(double value, double step) {
  // Divide by the inverse step: the quotient is the double nearest the
  // decimal, so it prints as short as it reads.
  const double r = std::round(value / step) / (1.0 / step);
  return r == 0 ? 0.0 : r;  // No "-0".
}

TraceWriter::TraceWriter(std::ostream& out) : out_(out) { GameEvents::SetListener(this); }

TraceWriter::TraceWriter(Engine& engine, std::ostream& out) : out_(out) {
  Attach(engine);
  GameEvents::SetListener(this);
}

TraceWriter::~TraceWriter() {
  Detach();
  // A writer made later may have taken the slot; clearing it unconditionally would silence that
  // one.
  if (GameEvents::Listener() == this) GameEvents::SetListener(nullptr);
}

void TraceWriter::Detach() {
  if (!engine_) return;
  engine_->RemoveObserver(this);
  engine_->log().RemoveSink(logSink_);
  engine_ = nullptr;
}

void TraceWriter::Attach(Engine& engine) {
  // logSink_ has room for one id, so the old engine's sink must go before the new id overwrites
  // it; otherwise that engine would keep a callback into this writer.
  Detach();
  engine_ = &engine;
  engine.AddObserver(this);
  logSink_ = engine.log().AddSink([this](LogLevel level, std::string_view text) {
    Write("log", {{"level", ToString(level)}, {"text", std::string(text)}});
  });
}

// Without an engine, frame and t are both 0. ordered_json keeps insertion order, so the three
// stamps lead the line; a field named like one of them would replace its value in place.
void TraceWriter::Write(const char* event, TraceJson fields) {
  TraceJson line;
  line["frame"] = engine_ ? engine_->clock().frameCount : 0;
  line["t"] = Rounded(engine_ ? engine_->clock().time : 0);
  line["event"] = event;
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  out_ << line.dump() << '\n';
}

void TraceWriter::OnLabelChanged(const Text& label) {
  Write("label", {{"object", label.gameObject().name}, {"text", label.text}});
}

void TraceWriter::OnSoundPlayed(const AudioSource& source) {
  // A source without a clip is written with an empty name.
  Write("sound", {{"clip", source.clip ? source.clip->name : std::string()},
                  {"volume", Rounded(source.volume, 1e-4)},
                  {"pitch", Rounded(source.pitch, 1e-4)}});
}

void TraceWriter::OnPauseChanged(bool paused) { Write("pause", {{"paused", paused}}); }

void TraceWriter::OnMusic(const AudioClip* clip, float volume, bool loop) {
  Write("music", {{"clip", clip ? clip->name : std::string()}, {"volume", Rounded(volume, 1e-4)}, {"loop", loop}});
}

void TraceWriter::OnVibrate(int milliseconds) { Write("haptic", {{"ms", milliseconds}}); }

void TraceWriter::OnSettingsChanged(const Settings& s) {
  Write("settings", {{"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}});
}

void TraceWriter::OnStage(const char* stage) { Write("stage", {{"stage", stage}}); }

void TraceWriter::OnScore(const GamePiece& piece, int multiplier, int bonus, int points, int total) {
  Write("score", {{"x", piece.xIndex},
                  {"y", piece.yIndex},
                  {"matchValue", ColorName(piece.matchValue)},
                  {"multiplier", multiplier},
                  {"bonus", bonus},
                  {"points", points},
                  {"total", total}});
}

void TraceWriter::OnMoves(int movesLeft) { Write("moves", {{"movesLeft", movesLeft}}); }

void TraceWriter::OnBombMade(const Bomb& bomb) {
  Write("bomb", {{"x", bomb.xIndex},
                 {"y", bomb.yIndex},
                 {"kind", BombKind(bomb.bombType)},
                 {"matchValue", ColorName(bomb.matchValue)}});
}

void TraceWriter::OnCollected(int goalIndex, int numberLeft) {
  Write("collected", {{"goal", goalIndex}, {"left", numberLeft}});
}

void TraceWriter::OnTime(int timeLeft) { Write("time", {{"timeLeft", timeLeft}}); }

void TraceWriter::OnFx(const char* kind, int x, int y) { Write("fx", {{"kind", kind}, {"x", x}, {"y", y}}); }

void TraceWriter::OnResult(bool winner, int score, int stars, int movesLeft, int timeLeft) {
  Write("result",
        {{"winner", winner}, {"score", score}, {"stars", stars}, {"movesLeft", movesLeft}, {"timeLeft", timeLeft}});
}

// Not a listener callback: whoever holds the writer calls it to put a board's rows in the trace.
void TraceWriter::Board(const std::vector<std::string>& rows) { Write("board", {{"rows", rows}}); }

}  // namespace m3::sim
