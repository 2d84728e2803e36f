#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/render/NullBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

using namespace Engine;

namespace {

std::vector<int32_t> UploadedRows(const Texture2D& t) {
    std::vector<int32_t> rows;
    for (auto& s : t.LastUploadSpans())
        for (int32_t r = s.first; r < s.first + s.count; ++r) rows.push_back(r);
    return rows;
}

TEST(RenderTexture, PixelWritesReadBackAndClipAtTheEdges) {
    Texture2D t(8, 4, Color::Black());
    t.SetPixel(2, 1, Color::Red());
    t.SetPixel(-1, 0, Color::White()); // outside: ignored
    t.FillRect(6, 2, 5, 5, {0, 0, 1, 1}); // clipped to x 6..7, y 2..3
    EXPECT_EQ(t.GetPixel(2, 1), Color::Red());
    EXPECT_EQ(t.GetPixel(0, 0), Color::Black());
    EXPECT_EQ(t.GetPixel(7, 3), Color(0, 0, 1, 1));
    EXPECT_EQ(t.GetPixel(5, 3), Color::Black());
    EXPECT_EQ(t.GetPixel(100, 100), Color(0, 0, 1, 1)) << "reads clamp to the nearest pixel";

    Texture2D copy(2, 2);
    copy.CopyFrom(t);
    EXPECT_EQ(copy.width(), 8);
    EXPECT_EQ(copy.GetPixel(2, 1), Color::Red());
}

TEST(RenderTexture, ApplyUploadsExactlyTheRowsChangedSinceTheLastApply) {
    World world;
    Renderer renderer(world);
    Texture2D t(16, 64);
    t.Apply();
    EXPECT_EQ(t.LastUploadRowCount(), 64) << "a new texture uploads whole";

    struct Step {
        const char* label;
        void (*paint)(Texture2D&);
        std::vector<int32_t> rows;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [](Texture2D&) {}, {}},
        {"one pixel", [](Texture2D& x) { x.SetPixel(3, 10, Color::Red()); }, {10}},
        {"two bands apart", [](Texture2D& x) { x.FillRows(2, 2, Color::Red()); x.FillRows(40, 3, Color::Red()); }, {2, 3, 40, 41, 42}},
        {"the same row twice", [](Texture2D& x) { x.SetPixel(0, 5, Color::Red()); x.SetPixel(1, 5, Color::Red()); }, {5}},
        {"a clipped rectangle", [](Texture2D& x) { x.FillRect(10, 60, 10, 10, Color::Red()); }, {60, 61, 62, 63}},
        {"rows out of range", [](Texture2D& x) { x.FillRows(-5, 6, Color::Red()); x.FillRows(64, 3, Color::Red()); }, {0}},
    };
    int64_t total = t.TotalUploadedRows();
    for (const Step& s : steps) {
        s.paint(t);
        t.Apply(false);
        EXPECT_EQ(UploadedRows(t), s.rows) << s.label;
        total += static_cast<int64_t>(s.rows.size());
        EXPECT_EQ(t.TotalUploadedRows(), total) << s.label;
        for (int32_t r = 0; r < t.height(); ++r) EXPECT_FALSE(t.IsRowDirty(r)) << s.label;
    }
    EXPECT_EQ(renderer.backend().uploadedRows(), total) << "the backend saw the same rows";
}

} // namespace
