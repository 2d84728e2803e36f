// The world's systems and services: one slot per type, filled when one registers and reached as
// world.Get<T>(), and the systems in the order they run at each frame stage, some owned by the
// world. Depends on System.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/System.h"

namespace Engine {
class Object;
}

namespace Engine::detail {

class SystemSlots {
public:
    struct Entry {
        System* system;
        size_t slot;
        void* service; // the system as its own type, as its slot holds it
    };

    // Slot numbers are handed out once per type and process, on first use.
    static size_t NextSlot();
    template <class T> static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }

    template <class T> T* Get() const {
        const size_t slot = SlotOf<T>();
        return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
    }

    const Entry* Find(const System& system) const;
    // Throws std::logic_error when another service already holds the slot.
    void Fill(size_t slot, void* service, const char* typeName);
    void Clear(size_t slot, void* service);
    // Runs `system` from now on, after those added before it.
    void Add(System& system, size_t slot, void* service) { systems_.push_back({&system, slot, service}); }
    // Stops running `system` and empties its slot.
    void Remove(System& system);
    // Freed with the world, after its objects.
    void Own(std::unique_ptr<System> system) { owned_.push_back(std::move(system)); }

    void RunStage(FrameStage stage);
    // Tells every system, on a copy of the list: a system may go while it hears.
    void NotifyRemoved(Object& object);
    // The world is going away: no system runs or is found from here on.
    void ClearAll();

private:
    std::vector<Entry> systems_; // run order
    std::vector<void*> slots_;   // by SlotOf<T>()
    std::vector<std::unique_ptr<System>> owned_;
};

} // namespace Engine::detail
