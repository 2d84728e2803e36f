// Objects of one type kept in chunks that never move and handed out again once given back, so a
// steady stream of builds and removals allocates nothing after the first chunks. The caller puts a
// given-back object into its empty state. Depends on nothing of ours.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine::detail {

template <class T, size_t ChunkSize = 64> class Pool {
public:
    T& Take() {
        if (free_.empty()) Grow();
        T* t = free_.back();
        free_.pop_back();
        return *t;
    }
    void Give(T& t) { free_.push_back(&t); }

private:
    void Grow() {
        chunks_.push_back(std::make_unique<T[]>(ChunkSize));
        T* chunk = chunks_.back().get();
        // Handed out in address order.
        for (size_t i = ChunkSize; i-- > 0;)
            free_.push_back(chunk + i);
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::vector<T*> free_;
};

} // namespace Engine::detail
