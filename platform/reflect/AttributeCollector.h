// Collects the attributes of a reflected object's fields, in declaration order, for the
// tools that show fields. Depends on Fields and PropertyAttribute.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"

namespace Engine {

class AttributeCollector final : public Fields {
public:
    struct Entry {
        std::string field;
        std::unique_ptr<PropertyAttribute> attribute;
    };
    std::vector<Entry> entries;

    void Field(const char*, void*, const FieldType&) override {}
    bool WantsAttributes() const override { return true; }
    void OnAttributes(const char* field, std::span<const PropertyAttribute* const> attributes) override {
        for (const PropertyAttribute* a : attributes)
            entries.push_back({field, a->Clone()});
    }

    // The first attribute of type A on `field`, or null.
    template <class A> const A* Find(std::string_view field) const {
        for (const Entry& e : entries) {
            if (e.field != field) continue;
            if (auto* a = dynamic_cast<const A*>(e.attribute.get())) return a;
        }
        return nullptr;
    }
};

} // namespace Engine
