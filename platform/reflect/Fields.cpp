/*
 * Copies reflected values by kind, recursing through CopyFieldValue for list elements and
 * optionals and through CopyReflected for records, with the same remap passed all the way down.
 * Plain values end in the descriptor's own copy.
 */
#include "platform/reflect/Fields.h"

#include <stdexcept>

namespace Engine {

void CopyFieldValue(const FieldType& type, void* dst, const void* src, const std::function<Object*(Object*)>& remap) {
    switch (type.kind) {
    case FieldKind::Enum:
        type.enumSet(dst, type.enumGet(src));
        return;
    case FieldKind::Ref: {
        Object* target = type.refGet(src);
        // A null target skips remap. If the remapped object has the wrong type for this handle,
        // the source's own target is set instead.
        if (target && remap) target = remap(target);
        if (!type.refSet(dst, target)) type.refSet(dst, type.refGet(src));
        return;
    }
    case FieldKind::List: {
        size_t n = type.listSize(src);
        type.listResize(dst, n);
        for (size_t i = 0; i < n; ++i) {
            CopyFieldValue(*type.element, type.listAt(dst, i), type.listAt(const_cast<void*>(src), i), remap);
        }
        return;
    }
    case FieldKind::Optional: {
        void* from = type.optionalGet(const_cast<void*>(src));
        if (!from) {
            type.optionalReset(dst);
            return;
        }
        // A value already in dst is overwritten in place, so record members that Reflect does not
        // name keep their contents.
        void* to = type.optionalGet(dst);
        if (!to) to = type.optionalEmplace(dst);
        CopyFieldValue(*type.element, to, from, remap);
        return;
    }
    case FieldKind::Record:
        CopyReflected([&](Fields& f) { type.reflect(dst, f); },
                      [&](Fields& f) { type.reflect(const_cast<void*>(src), f); }, remap);
        return;
    default:
        type.copy(dst, src);
        return;
    }
}

void CopyReflected(const std::function<void(Fields&)>& reflectDst, const std::function<void(Fields&)>& reflectSrc,
                   const std::function<Object*(Object*)>& remap) {
    FieldCollector d, s;
    reflectDst(d);
    reflectSrc(s);
    if (d.slots.size() != s.slots.size()) throw std::logic_error("reflected field lists differ between copies");
    for (size_t i = 0; i < d.slots.size(); ++i) {
        // Descriptors are compared by address. A mismatch at slot 2 throws after slots 0 and 1
        // were copied, while a differing count throws before any copy.
        if (d.slots[i].type != s.slots[i].type) throw std::logic_error("reflected field types differ between copies");
        CopyFieldValue(*d.slots[i].type, d.slots[i].value, s.slots[i].value, remap);
    }
}

} // namespace Engine
