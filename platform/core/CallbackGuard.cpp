#include "platform/core/CallbackGuard.h"

#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

namespace {

std::string WhatOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

std::string ObjectName(const Component* component) {
    if (!component) return "?";
    try {
        return component->sceneObject().name();
    } catch (const MissingReference&) {
        return "?";
    }
}

} // namespace

std::string CallbackGuard::NameOf(const Component& component) {
    const ComponentInfo* info = ComponentRegistry::Find(typeid(component));
    return info ? info->name : DemangledTypeName(typeid(component));
}

void CallbackGuard::Report(const Component* component, std::string_view callback, const std::exception_ptr& error) {
    const std::string type = component ? NameOf(*component) : std::string("Component");
    Log::Error(type + "." + std::string(callback) + " on '" + ObjectName(component) + "' failed: " + WhatOf(error));
}

void CallbackGuard::Report(std::string_view component, const SceneObject* object, std::string_view callback,
                           const std::exception_ptr& error) {
    const std::string where = object ? object->name() : std::string("?");
    Log::Error(std::string(component) + "." + std::string(callback) + " on '" + where + "' failed: " + WhatOf(error));
}

void CallbackGuard::ReportForTarget(std::string_view fallback, const Object* target, std::string_view callback,
                                    const std::exception_ptr& error) {
    if (const auto* component = dynamic_cast<const Component*>(target)) {
        Report(component, callback, error);
    } else {
        Report(fallback, dynamic_cast<const SceneObject*>(target), callback, error);
    }
}

} // namespace Engine
