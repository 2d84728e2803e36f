#include "platform/render/PixelCopy.h"

namespace Engine {

PixelCopy::PixelCopy(const Texture2D& source)
    : sourceId_(source.InstanceId()), version_(source.pixelVersion()), shared_(source.SharePixels()) {}

void PixelCopy::Run() {
    if (!shared_ || ready_.load(std::memory_order_acquire)) return;
    pixels_ = *shared_;
    // Let go at once: a write to the source after this needs no copy of its own.
    shared_.reset();
    ready_.store(true, std::memory_order_release);
}

void PixelCopy::CopyInto(Texture2D& target, const Texture2D& source) {
    if (source.InstanceId() == sourceId_ && ready_.exchange(false, std::memory_order_acq_rel)) {
        target.CopyFrom(source, std::move(pixels_), version_);
        return;
    }
    target.CopyFrom(source);
}

} // namespace Engine
