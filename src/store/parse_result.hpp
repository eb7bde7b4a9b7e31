#pragma once
// The outcome of reading a stored file: the value, or a one-line description
// of why the text was rejected.
#include <optional>
#include <string>
#include <utility>

namespace fernlark {

template <typename T>
class ParseResult {
public:
    static ParseResult success(T value) { return ParseResult(std::move(value), {}); }
    static ParseResult failure(std::string error) { return ParseResult(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    ParseResult(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

}  // namespace fernlark
