#pragma once
// The JSON-lines trace of a headless run: one object a line, each with the
// frame, the game time and the event's name first. Numbers are rounded so
// that the same level, seed and script give byte-identical traces.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "shared/GameEvents.h"
#include "platform/core/Engine.h"

namespace m3::play {

using TraceJson = nlohmann::ordered_json;

// Subscribes to an engine's events and writes each as a line.
class TraceWriter {
 public:
  // Listens to nothing until attached to an engine.
  explicit TraceWriter(std::ostream& out);
  TraceWriter(Engine& engine, std::ostream& out);
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Moves the writer to a new engine (a reload keeps the engine; a tool that
  // makes a fresh one calls this).
  void Attach(Engine& engine);
  // Stops listening to the engine.
  void Detach();

  void Board(const std::vector<std::string>& rows);
  // Writes one event; fills in frame, t and the event name.
  void Write(const char* event, TraceJson fields = TraceJson::object());

 private:
  Engine* engine_ = nullptr;
  std::ostream& out_;
  std::vector<Subscription> subscriptions_;
};

double Rounded(double value, double step = 1e-6);

}  // namespace m3::play
