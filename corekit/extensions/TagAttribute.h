// Marks a string field that holds a tag, for an inspector to offer a tag picker. Data only.
// Depends on platform/reflect (PropertyAttribute).
#pragma once

#include <memory>

#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class TagAttribute final : public Engine::PropertyAttribute {
public:
    TagAttribute() = default;
    std::unique_ptr<Engine::PropertyAttribute> Clone() const override { return std::make_unique<TagAttribute>(*this); }
};

} // namespace CoreKit
