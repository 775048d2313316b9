#pragma once
// Reading JSON text that people write by hand. Two things the JSON library
// does not give us on its own: a nesting limit checked before any tree is
// built (a file nested 100,000 deep must be refused, not recursed into), and
// an error for a key that appears twice in one object (the library keeps the
// last one silently, and a designer's first value would vanish).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace m3 {

constexpr int kMaxJsonDepth = 128;

struct JsonError {
  // Either a place in the text ("line 3, column 7") or a JSON path
  // ("objects[0].name"); `where` holds whichever fits, `message` the rest.
  std::string where;
  std::string message;
  std::string Text() const { return where.empty() ? message : where + ": " + message; }
};

// Parses strict JSON (no comments) into `out`. Answers false with the error.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonError& error, int maxDepth = kMaxJsonDepth);

}  // namespace m3
