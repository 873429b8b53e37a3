#pragma once

#include "platform/ModelError.h"

#include <utility>
#include <variant>

// The value of a store operation, or why there is none.
template <typename T>
class ModelResult {
public:
    ModelResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    ModelResult(ModelError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    // Only on failure.
    const ModelError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ModelError> m_state;
};

template <>
class ModelResult<void> {
public:
    ModelResult() = default;
    ModelResult(ModelError error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const ModelError& error() const { return m_error; }

private:
    ModelError m_error;
    bool m_failed = false;
};
