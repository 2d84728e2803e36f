// List helpers: a random element, an in-place shuffle, the absent-or-empty
// test and a walk with an action. Draws come from the engine's shared random
// source. Depends on platform/core.
#pragma once

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/core/Random.h"

namespace CoreKit {

class ListExtensions {
public:
    // The default of the element type for an absent or empty list, drawing nothing.
    template <class List> static auto GetRandom(const List* ts) -> std::remove_cvref_t<decltype((*ts)[0])> {
        if (IsNullOrEmpty(ts)) return {};
        return (*ts)[static_cast<size_t>(Engine::Random::Range(0, static_cast<int32_t>(std::size(*ts))))];
    }
    template <class List> static auto GetRandom(const List& ts) { return GetRandom(&ts); }

    // Forward Fisher-Yates: n - 1 draws for n >= 2, none otherwise.
    template <class List> static void Shuffle(List& ts) {
        const auto n = static_cast<int32_t>(std::size(ts));
        for (int32_t i = 0; i < n - 1; ++i) {
            int32_t j = Engine::Random::Range(i, n);
            using std::swap;
            swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(j)]);
        }
    }

    template <class List> static bool IsNullOrEmpty(const List* ts) { return ts == nullptr || std::size(*ts) == 0; }
    template <class List> static bool IsNullOrEmpty(const List& ts) { return std::size(ts) == 0; }

    // A failing action passes to the caller; the rest is not visited.
    template <class Sequence, class Action> static void ForEach(const Sequence& array, Action&& action) {
        for (const auto& element : array)
            action(element);
    }
};

} // namespace CoreKit
