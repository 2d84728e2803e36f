/*
 * Turns the field addresses of an instance into byte offsets and settles the layout when the
 * second instance gives the same ones; a mismatch or a field outside the record ends learning for
 * good.
 */
#include "platform/reflect/FieldLayout.h"

#include <algorithm>

namespace Engine {

void FieldLayout::Learn(const void* record, const std::vector<FieldSlot>& slots) {
    if (!Learning()) return;
    // The first instance gives the offsets, the second confirms them.
    const auto* base = static_cast<const char*>(record);
    std::vector<FieldSlot> offsets = slots;
    bool inside = true;
    for (FieldSlot& f : offsets) {
        const std::ptrdiff_t offset = static_cast<const char*>(f.value) - base;
        // With a recordSize of 16, offsets 0 to 15 pass; a field starting anywhere else makes the
        // layout vary.
        inside &= offset >= 0 && static_cast<size_t>(offset) < type_->recordSize;
        f.value = reinterpret_cast<void*>(offset);
    }
    if (!inside) {
        varies_ = true;
    } else if (instances_ == 0) {
        offsets_ = std::move(offsets);
    } else {
        // A different number of fields also counts as a mismatch.
        const bool same =
            std::equal(offsets.begin(), offsets.end(), offsets_.begin(), offsets_.end(),
                       [](const FieldSlot& a, const FieldSlot& b) { return a.value == b.value && a.type == b.type; });
        settled_ = same;
        varies_ = !same;
    }
    ++instances_;
}

} // namespace Engine
