#pragma once
// The outcome of an operation that may fail: its value, or the errno value of its failure.
// The caller decides what a failure means to the user; nothing is kept pending for later.

#include <cassert>
#include <optional>
#include <utility>

namespace platform {

// What a failing operation returns instead of its value: return Failure{ENOENT};
struct Failure {
    int error;
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : held(std::move(value)) {}
    Result(Failure failed) : failure(failed.error) { assert(failed.error != 0); }

    bool ok() const { return failure == 0; }
    explicit operator bool() const { return ok(); }
    // 0 when the operation succeeded.
    int error() const { return failure; }

    T& value() {
        assert(ok());
        return *held;
    }
    const T& value() const {
        assert(ok());
        return *held;
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

  private:
    std::optional<T> held;
    int failure = 0;
};

}  // namespace platform
