// One listener of an Event as scene files author it: a target object, the
// registered name of a component type on it and an operation of that component.
// Depends on Component, Ref, ListenerArgument and platform/reflect (Fields,
// Operation, the component registry).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/ListenerArgument.h"
#include "platform/core/Ref.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Operation.h"

namespace Engine {

class SceneObject;

struct AuthoredListener {
    Ref<SceneObject> target;
    std::string component; // as registered with WOODLINE_COMPONENT
    std::string operation;
    ListenerArgument argument;

    void Reflect(Fields& f) {
        f("target", target);
        f("component", component);
        f("operation", operation);
        f("argument", argument);
    }

    // The first live component of that type on the target, or null when the target is gone.
    Component* ResolveComponent() const;
    // Calls the operation; `eventArgument` is the event's own argument, if it has one that operations can take.
    // Returns false when the target or its component is gone (skipped, as destroyed targets are).
    bool Call(const OperationArgument& eventArgument) const;
};

} // namespace Engine
