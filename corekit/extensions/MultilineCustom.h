// Marks a string field for a text box of several lines in an inspector. Data only.
// Depends on platform/reflect (PropertyAttribute).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class MultilineCustom final : public Engine::PropertyAttribute {
public:
    explicit MultilineCustom(int32_t lines = 3) : lines_(lines) {}

    int32_t Lines() const { return lines_; }

    std::unique_ptr<Engine::PropertyAttribute> Clone() const override {
        return std::make_unique<MultilineCustom>(*this);
    }

private:
    int32_t lines_;
};

} // namespace CoreKit
