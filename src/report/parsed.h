// A value or the reason there is none, as a user should read it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace report {

template <typename T>
struct Parsed {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    static Parsed ok(T v) { return Parsed{std::move(v), {}}; }
    static Parsed fail(std::string why) { return Parsed{std::nullopt, std::move(why)}; }
};

} // namespace report
