#include "platform/core/AuthoredListener.h"

#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

Component* AuthoredListener::ResolveComponent() const {
    SceneObject* object = target.Get();
    if (!object) return nullptr;
    for (const auto& c : object->components()) {
        // Skipping destroyed components lets a later live one of the same type match. With two
        // live ones, the first in the object's list wins.
        if (c->IsDestroyed()) continue;
        // typeid sees the dynamic type, so a derived component matches only under its own
        // registered name, not under its base's.
        const ComponentInfo* info = ComponentRegistry::Find(typeid(*c));
        if (info && info->name == component) return c.get();
    }
    return nullptr;
}

namespace {
bool Fits(OperationArgKind kind, const OperationArgument& a) {
    switch (kind) {
    case OperationArgKind::Bool:
        return std::holds_alternative<bool>(a);
    case OperationArgKind::Int:
        return std::holds_alternative<int32_t>(a);
    case OperationArgKind::Float:
        return std::holds_alternative<float>(a);
    case OperationArgKind::String:
        return std::holds_alternative<std::string>(a);
    case OperationArgKind::Object:
        return std::holds_alternative<Object*>(a);
    case OperationArgKind::None:
        return true;
    }
    return false;
}
} // namespace

bool AuthoredListener::Call(const OperationArgument& eventArgument) const {
    Component* c = ResolveComponent();
    if (!c) {
        // A target that is still there but lacks the component is an authoring fault worth a line.
        if (target) Log::Warning("event listener: '" + target->name() + "' has no " + component + " for " + operation);
        return false;
    }
    Operation op = c->FindOperation(operation);
    if (!op) {
        Log::Warning("event listener: " + component + " on '" + target->name() + "' has no operation " + operation);
        return false;
    }
    OperationArgKind kind = op.ArgumentKind();
    if (kind == OperationArgKind::None) {
        op();
    } else if (argument.fromEvent && Fits(kind, eventArgument) &&
               !std::holds_alternative<std::monostate>(eventArgument)) {
        op(eventArgument);
    } else {
        switch (kind) {
        case OperationArgKind::Bool:
            op(OperationArgument(std::in_place_type<bool>, argument.boolValue));
            break;
        case OperationArgKind::Int:
            op(OperationArgument(std::in_place_type<int32_t>, argument.intValue));
            break;
        case OperationArgKind::Float:
            op(OperationArgument(std::in_place_type<float>, argument.floatValue));
            break;
        case OperationArgKind::String:
            op(OperationArgument(std::in_place_type<std::string>, argument.stringValue));
            break;
        case OperationArgKind::Object:
            op(OperationArgument(std::in_place_type<Object*>, argument.objectValue.Get()));
            break;
        case OperationArgKind::None:
            break;
        }
    }
    return true;
}

} // namespace Engine
