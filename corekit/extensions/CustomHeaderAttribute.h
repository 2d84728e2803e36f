// A header an inspector draws above a field, as a title or as a plain caption. Data only.
// Depends on platform/reflect (PropertyAttribute).
#pragma once

#include <memory>
#include <string>

#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class CustomHeaderAttribute final : public Engine::PropertyAttribute {
public:
    CustomHeaderAttribute(std::string name, bool isTitle) : name_(std::move(name)), isTitle_(isTitle) {}
    explicit CustomHeaderAttribute(std::string name) : CustomHeaderAttribute(std::move(name), false) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsTitle() const { return isTitle_; }
    void SetIsTitle(bool isTitle) { isTitle_ = isTitle; }

    std::unique_ptr<Engine::PropertyAttribute> Clone() const override {
        return std::make_unique<CustomHeaderAttribute>(*this);
    }

private:
    std::string name_;
    bool isTitle_;
};

} // namespace CoreKit
