#pragma once
// What a fallible step answers: its value, or one line saying what went wrong
// ("levels/a.json: objects[2].components[0].width: expected an integer from 1
// to 64, found the number 0"). Every reader of files and texts answers one,
// so callers test, prefix and pass on failures the same way everywhere.
//
// Shaped like C++23's std::expected<T, std::string> (has_value, value, error,
// operator*, value_or; `return Error{"..."};` as std::unexpected), so moving
// to it later is a search and replace.
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace m3 {

// The failure side: `return Error{"cannot read " + path};`.
struct Error {
  std::string message;
};

template <class T = void>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result holds a value or an Error, not an Error value");

 public:
  using value_type = T;
  // Implicit, as std::expected's: `return board;` and `return "text";` both work.
  template <class U = T, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                  !std::is_same_v<std::decay_t<U>, Result> &&
                                                  !std::is_same_v<std::decay_t<U>, Error>>>
  Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}  // NOLINT
  Result(Error error) : error_(std::move(error.message)) {}  // NOLINT

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }

  // Asking a failure for its value is a fault of the caller's: stop at once
  // rather than read garbage.
  T& value() & { return Checked(), *value_; }
  const T& value() const& { return Checked(), *value_; }
  T&& value() && { return Checked(), std::move(*value_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <class U>
  T value_or(U&& fallback) const& {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  // Empty on success.
  const std::string& error() const { return error_; }

 private:
  void Checked() const {
    if (!value_) std::abort();
  }
  std::optional<T> value_;
  std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : failed_(true), error_(std::move(error.message)) {}  // NOLINT

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

// A failure passed on with more in front: `return Error{file + ": " + r.error()}`
// in one word, for the common "where: what" shape.
inline Error Within(const std::string& where, const std::string& message) { return Error{where + ": " + message}; }

// For test failures and logs: the value's state in words.
template <class T>
std::ostream& operator<<(std::ostream& out, const Result<T>& r) {
  return r ? out << "ok" : out << "error: " << r.error();
}

}  // namespace m3
