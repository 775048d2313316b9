#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace m3 {

enum class LogLevel { Message, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The game's diagnostics. Every line is kept (tests read them) and handed to
// each sink (the terminal, a trace file).
class Logger {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  void Message(std::string_view text) { Write(LogLevel::Message, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  int AddSink(Sink sink);
  void RemoveSink(int id);

  const std::vector<LogLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Keeping lines costs memory on long simulations; the bot turns it off.
  void SetKeepLines(bool keep) { keepLines_ = keep; }
  int Count(LogLevel level, std::string_view text) const;

 private:
  std::vector<LogLine> lines_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSink_ = 1;
  bool keepLines_ = true;
};

const char* ToString(LogLevel level);

}  // namespace m3
