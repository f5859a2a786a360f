/*
 * Carries either a value or an Error out of an operation that can fail. Callers test Ok first,
 * then read Value or Message; the void form keeps just an optional Error.
 */
#pragma once
// Result<T>: the outcome of I/O and parsing, a value or a message saying what went wrong.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace gr {

struct Error {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : _v(std::move(value)) {}
    Result(Error error) : _v(std::move(error)) {}

    bool Ok() const { return _v.index() == 0; }
    explicit operator bool() const { return Ok(); }
    // std::get checks the index, so reading the value of a failed Result throws
    // std::bad_variant_access.
    T& Value() { return std::get<0>(_v); }
    const T& Value() const { return std::get<0>(_v); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    const std::string& Message() const { return std::get<1>(_v).message; }

private:
    std::variant<T, Error> _v;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : _error(std::move(error)) {}
    bool Ok() const { return !_error; }
    explicit operator bool() const { return Ok(); }
    // Valid only when Ok() is false: the empty optional is dereferenced unchecked.
    const std::string& Message() const { return _error->message; }

private:
    std::optional<Error> _error;
};

// Converts implicitly to a failed Result of whatever type the caller returns.
inline Error Fail(std::string message) { return Error{std::move(message)}; }

}  // namespace gr
