// An operation callable by name with at most one argument, as authored events,
// animation events and debug tools invoke it. Depends on the standard library.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace Engine {

// Hides a callable behind one signature that takes a variant. Make picks the argument kind and the
// wrapper at compile time, and a wrapper that expects an argument checks the variant on each call
// before unpacking it.
class Object;

using OperationArgument = std::variant<std::monostate, bool, int32_t, float, std::string, Object*>;

enum class OperationArgKind : int32_t { None, Bool, Int, Float, String, Object };

class Operation {
public:
    // Holds no function until one from Make is assigned: it tests false, and calling it throws
    // std::bad_function_call.
    Operation() = default;

    template <class Arg, class Fn> static Operation Make(Fn&& fn) {
        Operation op;
        if constexpr (std::is_void_v<Arg>) {
            op.kind_ = OperationArgKind::None;
            op.fn_ = [f = std::forward<Fn>(fn)](const OperationArgument&) { f(); };
        } else {
            op.kind_ = KindOf<Arg>();
            op.fn_ = [f = std::forward<Fn>(fn)](const OperationArgument& a) {
                if (const Arg* v = std::get_if<Arg>(&a))
                    f(*v);
                else
                    throw std::invalid_argument("operation called with an argument of the wrong type");
            };
        }
        return op;
    }

    OperationArgKind ArgumentKind() const { return kind_; }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const OperationArgument& arg = {}) const { fn_(arg); }

private:
    template <class Arg> static constexpr OperationArgKind KindOf() {
        if constexpr (std::is_same_v<Arg, bool>)
            return OperationArgKind::Bool;
        else if constexpr (std::is_same_v<Arg, int32_t>)
            return OperationArgKind::Int;
        else if constexpr (std::is_same_v<Arg, float>)
            return OperationArgKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return OperationArgKind::String;
        else {
            static_assert(std::is_same_v<Arg, Object*>,
                          "operation arguments: bool, int32_t, float, std::string or Object*");
            return OperationArgKind::Object;
        }
    }

    OperationArgKind kind_ = OperationArgKind::None;
    std::function<void(const OperationArgument&)> fn_;
};

} // namespace Engine
