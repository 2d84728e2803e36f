// Marks a reference field whose templates the scene loader builds when one is first copied, not with the
// scene that names them: for a list of templates of which a run uses one or two (the levels). The file is
// still read and its root made at the scene's load. Depends on PropertyAttribute.
#pragma once

#include <memory>

#include "platform/reflect/PropertyAttribute.h"

namespace Engine {

class DeferredTemplateAttribute final : public PropertyAttribute {
public:
    std::unique_ptr<PropertyAttribute> Clone() const override {
        return std::make_unique<DeferredTemplateAttribute>(*this);
    }
};

} // namespace Engine
