#include "platform/render/NullBackend.h"

namespace Engine {

void NullBackend::UploadTexture(const Texture2D&, const std::vector<RowSpan>& rows, bool) { CountUpload(rows); }

void NullBackend::Draw(const RenderFrame&) { ++frames_; }

} // namespace Engine
