#pragma once
// The outcome of an operation that can fail: its value, or the reason it failed.
//
// A reason is a sentence in English (UTF-8) for a person reading the log or the terminal, naming
// the cause and what it concerns ("cannot write /tmp/x.zip: No such file or directory"). Callers
// tell success from failure by the result alone, never by the reason's wording.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace talvane {

struct Failure {
  std::string reason;
};

// A value of T, or a Failure. Converts from either, so an operation returns its value or its
// failure as it is. Compares equal to a value only when it holds an equal value.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  template <typename U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }
  template <typename U>
  T value_or(U&& fallback) && {
    return ok() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
  }

  // The failure; only when !ok().
  const Failure& failure() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  // The reason of a failure; the empty text for a value.
  const std::string& reason() const {
    static const std::string none;
    return ok() ? none : failure().reason;
  }

  template <typename U>
  friend bool operator==(const Result& result, const U& value) {
    return result.ok() && result.value() == value;
  }

 private:
  std::variant<T, Failure> state_;
};

// The outcome of an operation that gives no value: success (the default), or a Failure.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure)) {}
  template <typename T>
  Status(const Result<T>& result) {
    if (!result.ok()) failure_ = result.failure();
  }

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }

  // The failure; only when !ok().
  const Failure& failure() const {
    assert(!ok());
    return *failure_;
  }
  // The reason of a failure; the empty text on success.
  const std::string& reason() const {
    static const std::string none;
    return failure_ ? failure_->reason : none;
  }

 private:
  std::optional<Failure> failure_;
};

}  // namespace talvane
