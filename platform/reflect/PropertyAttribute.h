// Base of the records a component attaches to a reflected field for the tools that show
// fields (the immediate GUI, an inspector): a header above it, a clamp range, a read-only
// display. Data only: copying and saving ignore them, and loading all but DeferredTemplateAttribute.
// Depends on the standard library.
#pragma once

#include <memory>

namespace Engine {

class PropertyAttribute {
public:
    virtual ~PropertyAttribute() = default;
    // A copy of the record as its own type, for readers that keep it past the visit.
    virtual std::unique_ptr<PropertyAttribute> Clone() const = 0;

protected:
    PropertyAttribute() = default;
    PropertyAttribute(const PropertyAttribute&) = default;
    PropertyAttribute& operator=(const PropertyAttribute&) = default;
};

} // namespace Engine
