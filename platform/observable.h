// A value whose every change must start something: the one who keeps the value sets it, and the
// reaction wired where the value lives (Changed) runs before Set returns. Every write counts as a
// change, also one that writes the value it already holds, as a typed edit would.
#pragma once
#include <functional>
#include <utility>

namespace platform {

template <class T>
class Observable {
 public:
  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& Get() const { return value_; }
  void Set(T value) {
    value_ = std::move(value);
    if (Changed) Changed(value_);
  }

  std::function<void(const T&)> Changed;

 private:
  T value_{};
};

}  // namespace platform
