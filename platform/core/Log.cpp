/*
 * Write keeps its own copy of the line first, if lines are kept, then calls the sinks in the order
 * they were added, on the caller's thread.
 */
#include "platform/core/Log.h"

#include <algorithm>

namespace m3 {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Message: return "message";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "message";
}

void Logger::Write(LogLevel level, std::string_view text) {
  if (keepLines_) lines_.push_back({level, std::string(text)});
  for (size_t i = 0; i < sinks_.size(); ++i) sinks_[i].second(level, text);
}

int Logger::AddSink(Sink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

// Ids count up and are not handed out again by AddSink; an unknown id removes nothing.
void Logger::RemoveSink(int id) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](auto& s) { return s.first == id; }), sinks_.end());
}

// Matches the whole text exactly, among the kept lines only, so Clear resets it.
int Logger::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.level == level && l.text == text) ++n;
  return n;
}

}  // namespace m3
