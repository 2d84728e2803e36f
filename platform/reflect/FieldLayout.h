// FieldLayout: where one record type's reflected fields sit in an instance, learnt from the first two
// instances that agree, so codecs visiting many instances reflect only those; a type with a field behind
// a pointer has no fixed layout and is always reflected. Depends on Fields.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/reflect/Fields.h"

namespace Engine {

class FieldLayout {
public:
    explicit FieldLayout(const FieldType& type) : type_(&type) {}

    const FieldType& Type() const { return *type_; }
    bool Settled() const { return settled_; }
    // Still worth a Learn: neither settled nor found to vary.
    bool Learning() const { return !settled_ && !varies_; }

    // Settled: the fields, each slot's value being its byte offset in an instance.
    const std::vector<FieldSlot>& Offsets() const { return offsets_; }
    static void* At(void* record, const FieldSlot& offset) {
        return static_cast<char*>(record) + reinterpret_cast<std::ptrdiff_t>(offset.value);
    }

    // One instance and the slots its Reflect gave.
    void Learn(const void* record, const std::vector<FieldSlot>& slots);

private:
    const FieldType* type_;
    std::vector<FieldSlot> offsets_;
    int instances_ = 0;
    bool settled_ = false;
    bool varies_ = false;
};

} // namespace Engine
