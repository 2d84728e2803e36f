// FieldLayout: where the reflected fields of one record type sit inside an instance, so codecs that
// visit many instances of a type reflect only the first two. Reflect names the same member fields for
// every instance; once two instances agree on offsets inside the instance, the offsets stand for the
// rest. Fields behind a pointer have no fixed offset, and their type is always reflected. Depends on Fields.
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
