#pragma once

#include "platform/foundation/Error.h"

#include <cassert>
#include <utility>
#include <variant>

namespace platform {

// A value or the error that prevented it. Errors travel as values, never as exceptions.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_storage.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(m_storage); }
    const T& value() const { assert(ok()); return std::get<0>(m_storage); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { assert(!ok()); return std::get<1>(m_storage); }

private:
    std::variant<T, Error> m_storage;
};

// The success of an operation with no value.
struct Success { };
using Status = Result<Success>;

inline Status success() { return Success {}; }

} // namespace platform
