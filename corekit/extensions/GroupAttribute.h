// Gathers a field into a foldable group of an inspector, with a text shown before it (with
// OnlyShowPrefixIfNotExpanded, only while the group is folded). Data only.
// Depends on platform/reflect (PropertyAttribute).
#pragma once

#include <memory>
#include <string>

#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class GroupAttribute final : public Engine::PropertyAttribute {
public:
    GroupAttribute() = default;
    explicit GroupAttribute(std::string appendText, bool showPrefixOnlyWhenNotExpanded = true)
        : prefixText_(std::move(appendText)), onlyShowPrefixIfNotExpanded_(showPrefixOnlyWhenNotExpanded) {}

    const std::string& PrefixText() const { return prefixText_; }
    void SetPrefixText(std::string prefixText) { prefixText_ = std::move(prefixText); }
    bool OnlyShowPrefixIfNotExpanded() const { return onlyShowPrefixIfNotExpanded_; }
    void SetOnlyShowPrefixIfNotExpanded(bool value) { onlyShowPrefixIfNotExpanded_ = value; }

    std::unique_ptr<Engine::PropertyAttribute> Clone() const override {
        return std::make_unique<GroupAttribute>(*this);
    }

private:
    std::string prefixText_;
    bool onlyShowPrefixIfNotExpanded_ = false;
};

} // namespace CoreKit
