// Marks a field that an inspector shows but does not let anyone edit. Data only.
// Depends on platform/reflect (PropertyAttribute).
#pragma once

#include <memory>

#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class ReadOnlyAttribute final : public Engine::PropertyAttribute {
public:
    ReadOnlyAttribute() = default;
    std::unique_ptr<Engine::PropertyAttribute> Clone() const override {
        return std::make_unique<ReadOnlyAttribute>(*this);
    }
};

} // namespace CoreKit
