// The canvas reference scaler: the reference resolution it writes by the screen's aspect, and a canvas
// without a scaler left alone.
#include <gtest/gtest.h>

#include "corekit/extensions/CanvasReferenceScaler.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

using namespace Engine;
using CoreKit::CanvasReferenceScaler;

namespace {

TEST(CanvasReferenceScaler, StretchesTheReferenceWidthByTheScreensAspect) {
    struct Case {
        int32_t width, height;
        float referenceWidth; // with the default reference of 1536 x 2048
    };
    const Case cases[] = {
        {4618, 10000, 1536},                                // the authored aspect keeps the authored width
        {1536, 2048, 1536 * 0.75f / 0.4618f},               // 3:4
        {1080, 1920, 1536 * 0.5625f / 0.4618f},             // 9:16
        {1080, 2340, 1536 * (1080.0f / 2340.0f) / 0.4618f}, // 9:19.5, a little taller than authored
        {1920, 1080, 1536 * (1920.0f / 1080.0f) / 0.4618f}, // 16:9 on its side
    };
    for (const Case& c : cases) {
        World world;
        Input input{world};
        input.SetScreenSize(c.width, c.height);
        auto& obj = world.CreateObject("Canvas");
        obj.AddComponent<Canvas>();
        auto& scaler = obj.AddComponent<CanvasScaler>();
        // Whatever the scaler held is replaced by the reference scaler's settings.
        scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
        scaler.matchWidthOrHeight = 0.7f;
        scaler.referenceResolution = {10, 10};
        obj.AddComponent<CanvasReferenceScaler>();
        EXPECT_EQ(scaler.uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize) << c.width << "x" << c.height;
        EXPECT_EQ(scaler.matchWidthOrHeight, 0.0f);
        EXPECT_NEAR(scaler.referenceResolution.x, c.referenceWidth, 1e-3f * c.referenceWidth)
            << c.width << "x" << c.height;
        EXPECT_EQ(scaler.referenceResolution.y, 2048.0f);
    }
}

TEST(CanvasReferenceScaler, AnAuthoredReferenceKeepsItsHeightAndAnEmptyScreenKeepsIt) {
    const Vector2 authored{886.656f, 1920};
    const Vector2 phone = CanvasReferenceScaler::ReferenceFor(authored, 540, 960);
    EXPECT_NEAR(phone.x, 886.656f * 0.5625f / 0.4618f, 1e-2f);
    EXPECT_EQ(phone.y, 1920.0f);
    const Vector2 none = CanvasReferenceScaler::ReferenceFor(authored, 0, 0);
    EXPECT_EQ(none.x, authored.x);
    EXPECT_EQ(none.y, authored.y);
}

TEST(CanvasReferenceScaler, ACanvasWithoutAScalerAtCreationKeepsItsSettings) {
    World world;
    Input input{world};
    input.SetScreenSize(1080, 1920);
    auto& obj = world.CreateObject("Canvas");
    obj.AddComponent<Canvas>();
    obj.AddComponent<CanvasReferenceScaler>();
    // Looked up once, at creation: a scaler added later is not touched.
    auto& late = obj.AddComponent<CanvasScaler>();
    EXPECT_EQ(late.referenceResolution.x, 1080.0f); // the scaler's own defaults
    EXPECT_EQ(late.referenceResolution.y, 1920.0f);
    EXPECT_EQ(late.matchWidthOrHeight, 0.0f);
}

} // namespace
