// The default text form of a row's value: True/False for bools, the string itself, engine vectors as
// (x, y, z), other values as a stream writes them in the given locale. Depends on the standard library.
#pragma once

#include <concepts>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

namespace CoreKit::detail {

template <class T>
concept Streamable = requires(std::ostream& os, const T& v) {
    os << v;
};

// Engine vectors: their components in parentheses, as the engine writes a vector.
template <class T>
concept ComponentVector = requires(const T& v) {
    { T::length() } -> std::convertible_to<int>;
    v[0];
};

template <class T>
requires std::same_as<T, bool> || std::convertible_to<const T&, std::string> || Streamable<T> || ComponentVector<T>
    std::string ValueText(const T& value, const std::locale& locale = std::locale()) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
        return std::string(value);
    } else if constexpr (!Streamable<T>) {
        std::ostringstream out;
        out.imbue(locale);
        out << '(';
        for (int i = 0; i < T::length(); ++i)
            out << (i ? ", " : "") << value[i];
        out << ')';
        return out.str();
    } else {
        std::ostringstream out;
        out.imbue(locale);
        out << value;
        return out.str();
    }
}

} // namespace CoreKit::detail
