// How much a read may build from a file of a given size, so a small file cannot make a huge record;
// the writer keeps what it writes within the same bounds, so every file it writes reads back.
// Depends on the standard library.
#pragma once

#include <cstddef>

namespace Engine::detail {

class NrbfBudget {
public:
    // Records, members, elements and references filled. Each takes bytes of its own in a file our writer
    // wrote (it writes every record once), at most two per byte, except the elements that one record of
    // several nulls covers: the writer keeps those within the rest.
    static constexpr size_t Values(size_t bytes) { return 16 * bytes + (size_t{1} << 16); }
    static constexpr size_t NullRuns(size_t bytes) { return Values(bytes) - 2 * bytes; }

    // Bytes of text filled, counted at every use: equal texts are one object that many places refer to,
    // and the writer writes a text again rather than refer to it past this.
    static constexpr size_t Text(size_t bytes) { return 64 * bytes + (size_t{64} << 20); }
};

} // namespace Engine::detail
