#pragma once

#include <utility>
#include <variant>

// The value of an operation that can fail, or the typed error saying why there is none. The caller
// decides what the user sees; nothing here logs.
template <typename T, typename Error>
class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    // Only on failure.
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template <typename Error>
class Result<void, Error> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Only on failure.
    const Error& error() const { return m_error; }

private:
    Error m_error{};
    bool m_failed = false;
};
