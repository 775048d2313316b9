#pragma once
// The JSON-lines trace of a headless run: one object a line, each with the
// frame, the game time and the event's name first. Numbers are rounded so
// that the same level, seed and script give byte-identical traces.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameEvents.h"
#include "platform/core/Engine.h"

namespace m3::sim {

using TraceJson = nlohmann::ordered_json;

class TraceWriter : public EngineObserver, public GameEvents {
 public:
  // Listens to nothing until attached to an engine.
  explicit TraceWriter(std::ostream& out);
  TraceWriter(Engine& engine, std::ostream& out);
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Moves the writer to a new engine (a reload keeps the engine; a tool that
  // makes a fresh one calls this).
  void Attach(Engine& engine);
  // Stops listening to the engine (before that engine goes away).
  void Detach();

  void OnLabelChanged(const Text& label) override;
  void OnSoundPlayed(const AudioSource& source) override;
  void OnPauseChanged(bool paused) override;
  void OnMusic(const AudioClip* clip, float volume, bool loop) override;
  void OnVibrate(int milliseconds) override;
  void OnSettingsChanged(const Settings& settings) override;

  void OnStage(const char* stage) override;
  void OnScore(const GamePiece& piece, int multiplier, int bonus, int points, int total) override;
  void OnMoves(int movesLeft) override;
  void OnBombMade(const Bomb& bomb) override;
  void OnCollected(int goalIndex, int numberLeft) override;
  void OnTime(int timeLeft) override;
  void OnFx(const char* kind, int x, int y) override;
  void OnResult(bool winner, int score, int stars, int movesLeft, int timeLeft) override;

  void Board(const std::vector<std::string>& rows);
  // Writes one event; fills in frame, t and the event name.
  void Write(const char* event, TraceJson fields = TraceJson::object());

 private:
  Engine* engine_ = nullptr;
  std::ostream& out_;
  int logSink_ = 0;
};

double Rounded(double value, double step = 1e-6);

}  // namespace m3::sim
