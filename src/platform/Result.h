#pragma once
// The result of work that can fail: its value, or the system's error and the path it concerns.
// A platform call reads the system's error number right after the call that failed and hands
// it up in its result; no layer above reads errno.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

/// A failure of the system: the C runtime's error number (a Win32 error given as the errno
/// that stands for it) and the path it concerns, reported as "PATH(13) Permission denied".
struct SystemError {
  int number = 0;
  std::string path;

  /// The same error, reported under another name (a slot file for its new file's failure).
  SystemError at(std::string name) const { return SystemError{number, std::move(name)}; }
};

/// A value of type T, or the error E (a SystemError unless a caller needs to know more) that
/// kept it from being made; Result<void> for work that has no value. A failure is made from
/// its error: `return SystemError{EIO, path};`.
template <class T, class E = SystemError>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  /// The value: value() throws std::bad_variant_access for a result that has none; *, -> and
  /// error() are for a result known to hold what they give, as with std::expected.
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return *std::get_if<0>(&state_); }
  const T& operator*() const { return *std::get_if<0>(&state_); }
  T* operator->() { return std::get_if<0>(&state_); }
  const T* operator->() const { return std::get_if<0>(&state_); }
  const E& error() const { return *std::get_if<1>(&state_); }

  /// Equal to a value when it holds that value, and to another result when both hold equal
  /// values or equal errors, as std::expected is.
  friend bool operator==(const Result& a, const Result& b) { return a.state_ == b.state_; }
  friend bool operator!=(const Result& a, const Result& b) { return !(a == b); }
  friend bool operator==(const Result& result, const T& value) {
    return result.has_value() && *result == value;
  }
  friend bool operator==(const T& value, const Result& result) { return result == value; }
  friend bool operator!=(const Result& result, const T& value) { return !(result == value); }
  friend bool operator!=(const T& value, const Result& result) { return !(result == value); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool has_value() const { return !error_; }
  explicit operator bool() const { return has_value(); }

  /// The error; only of a result that failed.
  const E& error() const { return *error_; }

 private:
  std::optional<E> error_;
};

/// The success of work without a value: `return done();`.
inline Result<void> done() {
  return {};
}

}  // namespace platform
