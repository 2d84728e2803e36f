// Names every component type that scene files may use, with a factory.
// WOODLINE_COMPONENT(Type) registers one from its .cpp file. Depends on the
// standard library; Component is only named here.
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
    template <class T>
    static bool Register(std::string_view qualifiedName, uint8_t callbacks) {
        return Add(ComponentInfo{ShortName(qualifiedName), std::type_index(typeid(T)), []() -> Component* { return new T(); },
                                 callbacks});
    }

    static const ComponentInfo* Find(std::string_view name);
    static const ComponentInfo* Find(const std::type_info& type);
    static std::vector<const ComponentInfo*> All();

private:
    static bool Add(ComponentInfo info);
    static std::string ShortName(std::string_view qualifiedName);
};

} // namespace Engine

#define WOODLINE_CONCAT_INNER(a, b) a##b
#define WOODLINE_CONCAT(a, b) WOODLINE_CONCAT_INNER(a, b)
#define WOODLINE_COMPONENT(Type)                                                                        \
    namespace {                                                                                         \
    [[maybe_unused]] const bool WOODLINE_CONCAT(woodlineComponent_, __COUNTER__) =                      \
        ::Engine::ComponentRegistry::Register<Type>(#Type, ::Engine::ComponentCallbacks<Type>());                                             \
    }
