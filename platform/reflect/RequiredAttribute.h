// Marks a reference field its component reads without checking it, so every scene or template
// that uses the component must set it; checkers read it from the field (through the registry)
// rather than keep their own list. Depends on PropertyAttribute.
#pragma once

#include <memory>

#include "platform/reflect/PropertyAttribute.h"

namespace Engine {

class RequiredAttribute final : public PropertyAttribute {
public:
    std::unique_ptr<PropertyAttribute> Clone() const override { return std::make_unique<RequiredAttribute>(*this); }
};

} // namespace Engine
