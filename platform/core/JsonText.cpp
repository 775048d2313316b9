#include "platform/core/JsonText.h"

#include <algorithm>
#include <vector>

namespace m3 {

using Json = nlohmann::json;

namespace {

std::string Place(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Bracket depth outside strings, without recursion and without a tree.
bool CheckDepth(std::string_view text, int maxDepth, JsonError& error) {
  int depth = 0;
  size_t line = 1, column = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (ch == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > maxDepth) {
        error = {Place(line, column),
                 "lists and objects are nested more than " + std::to_string(maxDepth) + " levels deep"};
        return false;
      }
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return true;
}

// Builds the tree from the parser's events, like the library's own builder,
// but refuses a repeated key and reports errors instead of throwing.
class TreeBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}

  bool null() override { return Put(Json(nullptr)); }
  bool boolean(bool v) override { return Put(Json(v)); }
  bool number_integer(number_integer_t v) override { return Put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Put(Json(v)); }
  bool string(string_t& v) override { return Put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // Never produced by the text parser.

  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Level& top = stack_.back();
    if (top.node->contains(k)) {
      duplicate = PathOf(stack_.size()) + "." + k;
      if (duplicate.front() == '.') duplicate.erase(0, 1);  // "objects[0].name", not ".objects..."
      duplicateKey = k;
      return false;
    }
    top.key = k;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) override {
    // A number too large for a double (1e400) is well-formed JSON that the
    // library cannot hold: reported where it stands, as a value of the
    // wrong kind would be.
    if (ex.id == 406) {
      tooLarge = token;
      tooLargeAt = position >= token.size() ? position - token.size() : 0;
      tooLargePath = PathOf(stack_.size()) + Segment();
      if (!tooLargePath.empty() && tooLargePath.front() == '.') tooLargePath.erase(0, 1);
    }
    syntax = ex.what();
    return false;
  }

  std::string syntax;     // The library's message, when the text is malformed.
  std::string tooLarge;   // A number that does not fit a double, as written.
  std::string tooLargePath;
  size_t tooLargeAt = 0;  // Where it starts, in bytes.
  std::string duplicate;  // Path of a repeated key.
  std::string duplicateKey;

 private:
  struct Level {
    Json* node;
    std::string key;      // Of the next member, in an object.
    std::string segment;  // How the parent names this node.
  };

  std::string Segment() const {
    if (stack_.empty()) return "";
    const Level& top = stack_.back();
    if (top.node->is_array()) return "[" + std::to_string(top.node->size()) + "]";
    return "." + top.key;
  }

  std::string PathOf(size_t levels) const {
    std::string path;
    for (size_t i = 0; i < levels; ++i) path += stack_[i].segment;
    return path;
  }

  Json* Insert(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& top = stack_.back();
    if (top.node->is_array()) {
      top.node->push_back(std::move(value));
      return &top.node->back();
    }
    Json& slot = (*top.node)[top.key];
    slot = std::move(value);
    return &slot;
  }

  bool Put(Json&& value) {
    Insert(std::move(value));
    return true;
  }

  bool Open(Json&& container) {
    std::string segment = Segment();
    Json* node = Insert(std::move(container));
    stack_.push_back({node, "", std::move(segment)});
    return true;
  }

  bool Close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Level> stack_;
};

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax
// error while parsing value - ..." -> where "line 1, column 5", the rest.
JsonError FromLibrary(const std::string& what) {
  const auto at = what.find("line ");
  if (at == std::string::npos) return {"", "malformed JSON: " + what};
  const auto colon = what.find(": ", at);
  if (colon == std::string::npos) return {"", "malformed JSON: " + what};
  return {what.substr(at, colon - at), "malformed JSON: " + what.substr(colon + 2)};
}

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, JsonError& error, int maxDepth) {
  if (!CheckDepth(text, maxDepth, error)) return false;
  Json root;
  TreeBuilder builder(root);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
  if (!ok) {
    if (!builder.duplicate.empty()) {
      error = {builder.duplicate, "the key \"" + builder.duplicateKey + "\" appears twice in one object"};
    } else if (!builder.tooLarge.empty()) {
      std::string where = builder.tooLargePath;
      if (where.empty()) {
        const std::string_view before = text.substr(0, std::min(builder.tooLargeAt, text.size()));
        const size_t lineStart = before.rfind('\n');
        where = Place(static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1,
                      before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1);
      }
      error = {where, "expected a number of at most 1.8e308 in size, found " + builder.tooLarge.substr(0, 40)};
    } else {
      error = FromLibrary(builder.syntax);
    }
    return false;
  }
  out = std::move(root);
  return true;
}

}  // namespace m3
