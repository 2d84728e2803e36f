// The one reflection declaration of a component or record: Reflect(Fields&) names
// each serialisable field and each operation callable by name. Loading, cloning,
// saving and debug views are visitors of this class; a field may carry attributes for the
// tools that show it. A type's Reflect names the same fields in the same order for every instance:
// the binary form writes a class's members once for all its instances, and readers keep a type's
// field layout (FieldLayout). Depends on FieldType, Operation and PropertyAttribute.
#pragma once

#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect/FieldType.h"
#include "platform/reflect/Operation.h"
#include "platform/reflect/PropertyAttribute.h"

namespace Engine {

class Fields {
public:
    virtual ~Fields() = default;

    template <class T> void operator()(const char* name, T& value) { Field(name, &value, FieldTypeOf<T>()); }

    // A field with attributes (`f("speed", speed, ClampAttribute(0, 10))`): visitors that want
    // them get them just before the field; every other visitor sees a plain field.
    template <class T, std::derived_from<PropertyAttribute>... Attributes>
    requires(sizeof...(Attributes) > 0) void operator()(const char* name, T& value, const Attributes&... attributes) {
        if (WantsAttributes()) {
            const PropertyAttribute* list[] = {&attributes...};
            OnAttributes(name, list);
        }
        Field(name, &value, FieldTypeOf<T>());
    }

    // An operation that authored events, animation events and debug tools may call by name.
    template <class Arg = void, class Fn> void Operation(const char* name, Fn&& fn) {
        if (WantsOperations()) OnOperation(name, Engine::Operation::Make<Arg>(std::forward<Fn>(fn)));
    }

    virtual void Field(const char* name, void* value, const FieldType& type) = 0;
    virtual bool WantsOperations() const { return false; }
    virtual void OnOperation(const char* /*name*/, const Engine::Operation& /*op*/) {}
    // The attributes live only for the call; keep a Clone to hold one longer.
    virtual bool WantsAttributes() const { return false; }
    virtual void OnAttributes(const char* /*field*/, std::span<const PropertyAttribute* const> /*attributes*/) {}
};

// One reflected field of a live object, as a visitor found it.
struct FieldSlot {
    const char* name;
    void* value;
    const FieldType* type;
};

// Collects the fields of a reflected object in declaration order.
class FieldCollector final : public Fields {
public:
    std::vector<FieldSlot> slots;
    void Field(const char* name, void* value, const FieldType& type) override { slots.push_back({name, value, &type}); }
};

// Finds one operation by name.
class OperationFinder final : public Fields {
public:
    explicit OperationFinder(std::string wanted) : wanted_(std::move(wanted)) {}
    void Field(const char*, void*, const FieldType&) override {}
    bool WantsOperations() const override { return !found; }
    void OnOperation(const char* name, const Engine::Operation& op) override {
        if (!found && wanted_ == name) {
            found = true;
            operation = op;
        }
    }
    bool found = false;
    Engine::Operation operation;

private:
    std::string wanted_;
};

// Copies every field of `src` into `dst` (same field types, same order), letting
// `remap` replace each reference target after the copy.
void CopyFieldValue(const FieldType& type, void* dst, const void* src, const std::function<Object*(Object*)>& remap);
void CopyReflected(const std::function<void(Fields&)>& reflectDst, const std::function<void(Fields&)>& reflectSrc,
                   const std::function<Object*(Object*)>& remap);

} // namespace Engine
