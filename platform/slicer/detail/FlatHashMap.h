// Open-addressing hash map for the slicer's hot path: integer-like keys, linear probing,
// one allocation sized up front (it doubles if the guess was low). Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::detail {

// Hash(key) -> uint64_t; Key needs ==. Values are default-constructible.
template <class Key, class Value, class Hash> class FlatHashMap {
public:
    explicit FlatHashMap(size_t expected = 16) { Rehash(Capacity(expected)); }

    // The slot for `key`, inserted with `fresh` when absent; `inserted` says which.
    Value& FindOrInsert(const Key& key, const Value& fresh, bool& inserted) {
        if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
        size_t i = Hash{}(key)&mask_;
        while (slots_[i].used) {
            if (slots_[i].key == key) {
                inserted = false;
                return slots_[i].value;
            }
            i = (i + 1) & mask_;
        }
        slots_[i] = {key, fresh, true};
        ++size_;
        inserted = true;
        return slots_[i].value;
    }

    // Null when absent.
    const Value* Find(const Key& key) const {
        for (size_t i = Hash{}(key)&mask_; slots_[i].used; i = (i + 1) & mask_)
            if (slots_[i].key == key) return &slots_[i].value;
        return nullptr;
    }

    size_t size() const { return size_; }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    static size_t Capacity(size_t expected) {
        size_t c = 16;
        while (c < expected * 2)
            c *= 2;
        return c;
    }

    void Rehash(size_t capacity) {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (!s.used) continue;
            size_t i = Hash{}(s.key) & mask_;
            while (slots_[i].used)
                i = (i + 1) & mask_;
            slots_[i] = s;
            ++size_;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

} // namespace Engine::detail
