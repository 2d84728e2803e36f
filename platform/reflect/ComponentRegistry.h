// Names every component type that scene files may use, with a factory. Each library
// fills it from one explicit function (RegisterPhysicsComponents() and so on) that the
// application and the test mains call. Depends on the standard library; Component is only named here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;

struct ComponentInfo {
    std::string name;
    std::type_index type;
    Component* (*create)();
    uint8_t callbacks; // which per-frame callbacks the type overrides
};

class ComponentRegistry {
public:
    // Registering a type again does nothing; a second type under a taken name throws std::logic_error.
    template <class T> static void Register(std::string_view qualifiedName, uint8_t callbacks) {
        Add(ComponentInfo{ShortName(qualifiedName), std::type_index(typeid(T)), []() -> Component* { return new T(); },
                          callbacks});
    }

    static const ComponentInfo* Find(std::string_view name);
    static const ComponentInfo* Find(const std::type_info& type);
    static std::vector<const ComponentInfo*> All();

private:
    static void Add(ComponentInfo info);
    static std::string ShortName(std::string_view qualifiedName);
};

} // namespace Engine

// One line of a library's registration function: `WOODLINE_COMPONENT(BoxCollider);` registers
// the type under its unqualified name. Needs the full definition of Type (and of Component).
#define WOODLINE_COMPONENT(Type)                                                                                       \
    ::Engine::ComponentRegistry::Register<Type>(#Type, ::Engine::ComponentCallbacks<Type>())
