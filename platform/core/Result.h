#pragma once
// A value or a failure message: how fallible platform calls report without exceptions.
#include <optional>
#include <string>
#include <utility>

namespace platform {

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result Failure(std::string message) {
        Result r;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

// For operations with nothing to return but success.
struct Ok {};
using Status = Result<Ok>;
inline Status Success() { return Status(Ok{}); }

}  // namespace platform
