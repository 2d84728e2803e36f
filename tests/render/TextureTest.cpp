#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/NullBackend.h"
#include "platform/render/PixelCopy.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

using namespace Engine;

namespace {

std::vector<int32_t> UploadedRows(const Texture2D& t) {
    std::vector<int32_t> rows;
    for (auto& s : t.LastUploadSpans())
        for (int32_t r = s.first; r < s.first + s.count; ++r)
            rows.push_back(r);
    return rows;
}

TEST(RenderTexture, PixelWritesReadBackAndClipAtTheEdges) {
    Texture2D t(8, 4, Color::Black());
    t.SetPixel(2, 1, Color::Red());
    t.SetPixel(-1, 0, Color::White());    // outside: ignored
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

TEST(RenderTexture, FromRgbaIsATextureGivenThoseBytes) {
    std::vector<uint8_t> bytes(4 * 3 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    Texture2D given(4, 3, Color::White(), "t");
    given.SetRgbaBytes(bytes.data(), bytes.size());
    auto made = Texture2D::FromRgba(4, 3, bytes, "t");
    ASSERT_EQ(made->width(), 4);
    ASSERT_EQ(made->height(), 3);
    EXPECT_EQ(std::memcmp(made->data(), given.data(), bytes.size()), 0);
    EXPECT_EQ(made->name(), "t");
    EXPECT_EQ(made->pixelVersion(), given.pixelVersion());
    // The same bookkeeping: every row to upload, and no row taken for one colour (a fill writes it).
    for (Texture2D* t : {made.get(), &given}) {
        World world;
        Renderer renderer(world);
        t->Apply();
        EXPECT_EQ(t->LastUploadRowCount(), 3);
        t->FillRows(1, 1, Color::Red());
        t->Apply();
        EXPECT_EQ(UploadedRows(*t), std::vector<int32_t>{1});
    }
    EXPECT_THROW(Texture2D::FromRgba(4, 4, bytes, "short"), std::invalid_argument);
}

// Pixels shared with another thread stay as they were when shared; the texture's own writes go to a
// buffer of its own, and a copy made from the shared pixels is taken only while the source is unchanged.
TEST(RenderTexture, SharedPixelsStayPutAndAPreparedCopyIsTakenOnlyWhileCurrent) {
    struct Case {
        const char* label;
        void (*write)(Texture2D&); // between sharing and the copy
        bool prepared;             // the prepared buffer is the one the copy ends up with
    };
    const std::vector<Case> cases = {
        {"nothing written", [](Texture2D&) {}, true},
        {"a pixel", [](Texture2D& t) { t.SetPixel(1, 1, Color::Red()); }, false},
        {"rows", [](Texture2D& t) { t.FillRows(0, 2, Color::Red()); }, false},
        {"rows already that colour", [](Texture2D& t) { t.FillRows(0, 2, Color::Black()); }, true},
        {"a rectangle", [](Texture2D& t) { t.FillRect(0, 0, 2, 2, Color::Red()); }, false},
        {"a copy of another", [](Texture2D& t) { t.CopyFrom(Texture2D(4, 4, Color::Red())); }, false},
    };
    for (const Case& c : cases) {
        Texture2D source(4, 4, Color::Black());
        const auto shared = source.SharePixels();
        // Read before the write, so that it names the state the shared pixels are in. Read after
        // it, a stale copy would pass for a current one.
        const uint64_t version = source.pixelVersion();
        std::vector<uint8_t> pixels = *shared; // as a worker would copy them
        // Moving a vector keeps its heap block, so finding this address in the copy later proves
        // that the buffer was taken over and not copied.
        const uint8_t* preparedAt = pixels.data();
        c.write(source);
        // Black has a red byte of 0; a red fill leaking into the shared buffer at the first pixel
        // would make it 255.
        EXPECT_EQ((*shared)[0], 0) << c.label << ": the shared pixels are not written";
        // The version follows the content, not the calls: filling black rows with black leaves it
        // alone, and the prepared copy still counts.
        EXPECT_EQ(source.pixelVersion() == version, c.prepared) << c.label;

        Texture2D copy(1, 1);
        copy.CopyFrom(source, std::move(pixels), version);
        EXPECT_EQ(copy.data() == preparedAt, c.prepared) << c.label;
        ASSERT_EQ(copy.width(), 4) << c.label;
        EXPECT_EQ(std::memcmp(copy.data(), source.data(), 4 * 4 * 4), 0) << c.label << ": the source as it is now";
    }
}

// Whatever happens between the copy's start and its use, the target gets the source's pixels as they
// are at the use: the worker's copy when it is current, a fresh one otherwise.
TEST(RenderTexture, APixelCopyGivesTheSourceAsItIsWhenUsed) {
    struct Case {
        const char* label;
        bool run;        // on another thread
        bool paintFirst; // the source painted before the worker copies
        bool paintAfter; // the source painted after the worker copied
        bool otherSource;
    };
    const std::vector<Case> cases = {
        {"current", true, false, false, false},
        {"not run", false, false, false, false},
        {"painted before the worker copied", true, true, false, false},
        {"painted after the worker copied", true, false, true, false},
        {"used for another texture", true, false, false, true},
    };
    for (const Case& c : cases) {
        Texture2D source(64, 64, Color::Black()), other(8, 8, Color(0, 0, 1, 1));
        PixelCopy job(source);
        if (c.paintFirst) source.FillRows(0, 10, Color::Red());
        // Joined at once, so each case has a fixed order of painting and copying instead of a race
        // between threads.
        if (c.run) std::thread([&job] { job.Run(); }).join();
        if (c.paintAfter) source.SetPixel(3, 3, Color(0, 1, 0, 1));
        Texture2D& from = c.otherSource ? other : source;
        Texture2D target(1, 1);
        // The job was made for `source`. When `from` is the other texture, 8 x 8 and blue, the
        // worker's 64 x 64 pixels must not be used.
        job.CopyInto(target, from);
        ASSERT_EQ(target.width(), from.width()) << c.label;
        EXPECT_EQ(std::memcmp(target.data(), from.data(), size_t(from.width()) * from.height() * 4), 0) << c.label;
    }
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
        {"two bands apart",
         [](Texture2D& x) {
             x.FillRows(2, 2, Color::Red());
             x.FillRows(40, 3, Color::Red());
         },
         {2, 3, 40, 41, 42}},
        {"the same row twice",
         [](Texture2D& x) {
             x.SetPixel(0, 5, Color::Red());
             x.SetPixel(1, 5, Color::Red());
         },
         {5}},
        {"a clipped rectangle", [](Texture2D& x) { x.FillRect(10, 60, 10, 10, Color::Red()); }, {60, 61, 62, 63}},
        {"rows out of range",
         [](Texture2D& x) {
             x.FillRows(-5, 6, Color::Red());
             x.FillRows(64, 3, Color::Red());
         },
         {0}},
    };
    int64_t total = t.TotalUploadedRows();
    for (const Step& s : steps) {
        s.paint(t);
        t.Apply(false);
        renderer.SendTextures();
        EXPECT_EQ(UploadedRows(t), s.rows) << s.label;
        total += static_cast<int64_t>(s.rows.size());
        EXPECT_EQ(t.TotalUploadedRows(), total) << s.label;
        for (int32_t r = 0; r < t.height(); ++r)
            EXPECT_FALSE(t.IsRowDirty(r)) << s.label;
    }
    EXPECT_EQ(renderer.backend().uploadedRows(), total) << "the backend saw the same rows";
}

// Applies wait for the render stage: each texture goes to the backend once per frame, before the
// frame is drawn, with the rows of all its Applies since; a destroyed one is forgotten.
TEST(RenderTexture, AppliesAreSentOnceAtTheRenderStageWithTheirRowsMerged) {
    World world;
    Renderer renderer(world);
    Texture2D t(8, 32);
    t.Apply();
    world.RunFrame(1.0 / 60);
    const int32_t callsBefore = renderer.backend().uploadCalls();
    const int64_t rowsBefore = renderer.backend().uploadedRows();
    t.FillRows(2, 3, Color::Red());
    t.Apply(false);
    t.FillRows(4, 3, Color::Black()); // overlaps the first band
    t.Apply(false);
    t.FillRows(20, 1, Color::Red());
    t.Apply(false);
    EXPECT_TRUE(t.IsWaitingToSend());
    EXPECT_EQ(renderer.backend().uploadCalls(), callsBefore) << "nothing is sent before the render stage";
    {
        auto gone = std::make_unique<Texture2D>(4, 4);
        gone->Apply();
    }
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(t.IsWaitingToSend());
    EXPECT_EQ(renderer.backend().uploadCalls(), callsBefore + 1) << "one send for the three Applies";
    EXPECT_EQ(renderer.backend().uploadedRows(), rowsBefore + 5 + 1) << "rows 2..6 and 20, each once";
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(renderer.backend().uploadCalls(), callsBefore + 1) << "nothing new, nothing sent";
}

// Every level of `t` against a chain made afresh from the same pixels.
void ExpectChainMatchesAFreshOne(const Texture2D& t, const std::string& label) {
    Texture2D fresh(1, 1);
    fresh.CopyFrom(t);
    fresh.BuildMipChain();
    ASSERT_EQ(t.MipLevelCount(), fresh.MipLevelCount()) << label;
    std::vector<Texture2D::RowSource> sources;
    for (int32_t level = 1; level < t.MipLevelCount(); ++level) {
        const size_t rowBytes = static_cast<size_t>(t.MipWidth(level)) * 4;
        // What a send reads for the whole level, wherever it reads it from.
        t.MipRowSources(level, {0, t.MipHeight(level)}, sources);
        int32_t next = 0;
        for (const Texture2D::RowSource& s : sources) {
            ASSERT_EQ(s.first, next) << label << ": level " << level;
            for (int32_t i = 0; i < s.count; ++i) {
                ASSERT_EQ(std::memcmp(s.data + static_cast<size_t>(i) * s.rowPixels * 4,
                                      fresh.MipRow(level, s.first + i), rowBytes),
                          0)
                    << label << ": level " << level << " row " << s.first + i << " as sent";
            }
            next += s.count;
        }
        ASSERT_EQ(next, t.MipHeight(level)) << label << ": level " << level;
        for (int32_t y = 0; y < t.MipHeight(level); ++y) {
            ASSERT_EQ(std::memcmp(t.MipRow(level, y), fresh.MipRow(level, y), rowBytes), 0)
                << label << ": level " << level << " row " << y;
        }
    }
}

TEST(RenderTexture, MipChainIsTheRoundedMeanOfEachTwoByTwoBlock) {
    Texture2D t(4, 3, Color::Black());
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(1, 1, {0, 1, 0, 1});
    t.SetPixel(2, 2, {0, 0, 1, 1}); // the last row of an odd height feeds no row of level 1
    t.BuildMipChain();
    // Each side halves, rounding down but not below 1: 4 x 3, then 2 x 1, then 1 x 1.
    ASSERT_EQ(t.MipLevelCount(), 3);
    EXPECT_EQ(t.MipWidth(1), 2);
    EXPECT_EQ(t.MipHeight(1), 1);
    EXPECT_EQ(t.MipWidth(2), 1);
    EXPECT_EQ(t.MipHeight(2), 1);
    const uint8_t* l1 = t.MipRow(1, 0);
    const std::vector<uint8_t> level1(l1, l1 + 8);
    EXPECT_EQ(level1, (std::vector<uint8_t>{64, 64, 0, 255, 0, 0, 0, 255})); // (255 + 2) / 4 rounds to 64
    // Level 1 has a single row, so red and green are the mean of its two pixels, 64 and 0. Alpha
    // stays 255 because the whole image is opaque.
    const uint8_t* l2 = t.MipRow(2, 0);
    EXPECT_EQ(std::vector<uint8_t>(l2, l2 + 4), (std::vector<uint8_t>{32, 32, 0, 255}));
}

TEST(RenderTexture, StrokesRebuildOnlyTheMipRowsUnderThemAndMatchAFullRebuild) {
    struct Size {
        int32_t w, h;
    };
    // Square, odd and one-pixel edges, where the 2 x 2 block runs off the image.
    for (const Size size : {Size{256, 256}, Size{37, 23}, Size{1, 9}, Size{64, 1}}) {
        const std::string label = std::to_string(size.w) + "x" + std::to_string(size.h);
        Texture2D t(size.w, size.h);
        std::vector<Color> grain(static_cast<size_t>(size.w) * size.h);
        for (size_t i = 0; i < grain.size(); ++i)
            grain[i] = {(i % 7) / 7.0f, (i % 13) / 13.0f, (i % 5) / 5.0f, 1};
        t.SetPixels(0, 0, size.w, size.h, grain);
        t.Apply();
        t.BuildMipChain();
        const int32_t h = size.h;
        t.FillRows(h / 3, h / 4 + 1, Color::Red());
        t.Apply(true);
        ExpectChainMatchesAFreshOne(t, label + " band");
        // Stripes over the band: neighbouring mip rows of one colour come from level-0 rows far apart.
        for (int32_t y = 0; y < h; y += 8)
            t.FillRows(y, 4, Color::Black());
        t.Apply(true);
        ExpectChainMatchesAFreshOne(t, label + " stripes");
        t.SetPixel(size.w - 1, h - 1, {0, 0, 1, 1});
        t.FillRect(size.w / 2, 0, 3, 2, Color::Black());
        t.Apply(false); // sent without mips: the chain catches up at the next Apply(true)
        t.FillRows(0, 1, {0.2f, 0.4f, 0.6f, 1});
        t.Apply(true);
        ExpectChainMatchesAFreshOne(t, label + " pixels, a rectangle and a late band");
        t.FillRows(0, 1, {0.2f, 0.4f, 0.6f, 1});
        t.Apply(true);
        EXPECT_EQ(t.LastUploadRowCount(), 0) << label << ": the band was painted already";
        EXPECT_TRUE(t.LastMipSpans(1).empty()) << label;
    }

    // Rows 8..11 of 256: each level rebuilds the rows under them and no others.
    Texture2D t(256, 256);
    t.Apply();
    t.BuildMipChain();
    t.FillRows(8, 4, Color::Red());
    t.Apply(true);
    const std::vector<std::vector<RowSpan>> expected = {{{4, 2}}, {{2, 1}}, {{1, 1}}, {{0, 1}}, {{0, 1}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.LastMipSpans(static_cast<int32_t>(i) + 1), expected[i]) << "level " << i + 1;
    }
    EXPECT_EQ(t.MipRow(2, 2)[1], 0) << "a painted band stays its colour down the chain";
    EXPECT_EQ(t.MipRow(3, 1)[1], 128) << "half red, half white";
}

TEST(RenderTexture, FillRowsLeavesRowsThatHoldTheColourClean) {
    Texture2D t(32, 16); // white
    t.Apply();
    struct Step {
        const char* label;
        void (*paint)(Texture2D&);
        std::vector<int32_t> rows;
    };
    const std::vector<Step> steps = {
        {"white on white", [](Texture2D& x) { x.FillRows(0, 16, Color::White()); }, {}},
        {"a band", [](Texture2D& x) { x.FillRows(0, 8, Color::Red()); }, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"the same band", [](Texture2D& x) { x.FillRows(0, 8, Color::Red()); }, {}},
        {"the band grown", [](Texture2D& x) { x.FillRows(0, 10, Color::Red()); }, {8, 9}},
        {"one pixel off, repainted",
         [](Texture2D& x) {
             x.SetPixel(5, 3, Color::Black());
             x.FillRows(0, 10, Color::Red());
         },
         {3}},
        {"red made by pixels",
         [](Texture2D& x) {
             x.FillRect(0, 12, 32, 1, Color::Red());
             x.Apply();
             x.FillRows(12, 1, Color::Red());
         },
         {}},
        {"another colour",
         [](Texture2D& x) {
             x.FillRows(2, 2, {0, 0, 1, 1});
         },
         {2, 3}},
    };
    for (const Step& s : steps) {
        s.paint(t);
        t.Apply(false);
        EXPECT_EQ(UploadedRows(t), s.rows) << s.label;
    }
    EXPECT_EQ(t.GetPixel(5, 3), Color(0, 0, 1, 1));
    EXPECT_EQ(t.GetPixel(31, 9), Color::Red());
    EXPECT_EQ(t.GetPixel(0, 10), Color::White());
}

} // namespace
