// A copy of one texture's pixels made away from the main thread: made on the main thread (it holds
// the pixels as they are, shared, not copied), Run copies them on any thread, and CopyInto gives them
// to a texture that copies the same source on the main thread, as long as the source is unchanged
// since. Depends on Texture2D.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Texture2D.h"

namespace Engine {

class PixelCopy {
public:
    explicit PixelCopy(const Texture2D& source);

    // Any thread, once: the copy (its memory taken and written there, not on the main thread).
    void Run();
    // Main thread: target.CopyFrom(source), with the pixels Run copied when they are source's as it
    // is now; otherwise (not run yet, another texture, written since) copied here. The copy is used once.
    void CopyInto(Texture2D& target, const Texture2D& source);

private:
    uint64_t sourceId_;
    uint64_t version_;
    std::shared_ptr<const std::vector<uint8_t>> shared_; // the source's pixels at version_, until Run
    std::vector<uint8_t> pixels_;
    std::atomic<bool> ready_{false};
};

} // namespace Engine
