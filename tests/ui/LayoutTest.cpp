#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CanvasScaler.h"

using namespace Engine;

namespace {

TEST(UiCanvasScaler, ScaleWithScreenSizeBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, 0, 0.5f},       {{540, 960}, 0.5f, 0.5f},         {{540, 960}, 1, 0.5f},
        {{1080, 1920}, 0, 1},        {{1080, 1920}, 0.5f, 1},          {{1080, 1920}, 1, 1},
        {{1440, 1920}, 0, 4.0f / 3}, {{1440, 1920}, 0.5f, 1.1547005f}, {{1440, 1920}, 1, 1},
    };
    CanvasScaler scaler;
    scaler.referenceResolution = {1080, 1920};
    for (const auto& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScale(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST(UiCanvasScaler, OtherModes) {
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    EXPECT_FLOAT_EQ(s.ComputeScale({540, 960}), 2);
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_FLOAT_EQ(s.ComputeScale({540, 960}), 96.0f / 72); // points at the fallback DPI
    s.screenDpi = 144;
    s.physicalUnit = CanvasScaler::Unit::Inches;
    EXPECT_FLOAT_EQ(s.ComputeScale({540, 960}), 144);
    s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1080, 1920};
    // Expand takes the smaller of the ratios 4/3 and 1, and Shrink below takes the larger.
    s.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(s.ComputeScale({1440, 1920}), 1);
    s.screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
    EXPECT_FLOAT_EQ(s.ComputeScale({1440, 1920}), 4.0f / 3);
}

TEST(UiRectTransform, AnchorsPivotAndScaleGiveTheRect) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        float scale;
        ScreenRect expected;
    };
    // Rects are x, y, width, height with y going up. In the half-scale strip the top anchor is at
    // 200 + 600 = 800, the offset -20 * 0.5 moves it to 790, and the height 100 * 0.5 puts the
    // lower edge at 740. The width stays 400, because scale applies to position and sizeDelta but
    // not to the anchor span.
    const ScreenRect parent{100, 200, 400, 600};
    const Case cases[] = {
        {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, {250, 475, 100, 50}},
        {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 1, {110, 220, 380, 560}},
        {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 40}, 1, {410, 750, 80, 40}},
        {"bottom-left pivot, moved", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 10}, 1, {130, 240, 10, 10}},
        {"top strip at half scale", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, 100}, 0.5f, {100, 740, 400, 50}},
        {"centred box doubled", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50}, 2, {220, 450, 200, 100}},
    };
    RectTransform rt;
    for (const auto& c : cases) {
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        EXPECT_EQ(rt.ComputeRect(parent, c.scale), c.expected) << c.name;
    }
}

class UiCanvasLayout : public UiTest::UiWorld {
protected:
    // A bar 100 units high across the top of the canvas, pivot at its top edge.
    SceneObject& TopBar() {
        SceneObject& top = Element("Top", 0, 0, 0, 0);
        auto& rect = *top.GetComponent<RectTransform>();
        rect.anchorMin = {0, 1};
        rect.anchorMax = {1, 1};
        rect.pivot = {0.5f, 1};
        rect.sizeDelta = {0, 100};
        return top;
    }
};

TEST_F(UiCanvasLayout, NestedElementsUseTheCanvasScaleAndPassThroughPlainObjects) {
    input.SetScreenSize(1080, 1920);
    auto& scaler = canvasObject.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {540, 960};
    SceneObject& top = TopBar();
    SceneObject& plain = world.CreateObject("Plain"); // no RectTransform: its children see Top's rect
    plain.transform().SetParent(&top.transform());
    SceneObject& caption = Element("Caption", 10, 10, 50, 20, &plain);
    EXPECT_FLOAT_EQ(canvasObject.GetComponent<Canvas>()->scaleFactor(), 2);
    EXPECT_EQ(RectTransform::RectOf(top), (ScreenRect{0, 1720, 1080, 200}));
    EXPECT_EQ(caption.GetComponent<RectTransform>()->screenRect(), (ScreenRect{20, 1740, 100, 40}));
}

TEST_F(UiCanvasLayout, AFitSafeAreaCanvasLaysOutClearOfTheInsetsOthersUseTheWholeScreen) {
    input.SetScreenSize(1000, 2000);
    input.SetSafeInsets({10, 50}, {20, 100});
    SceneObject& top = TopBar();
    auto& canvas = *canvasObject.GetComponent<Canvas>();
    EXPECT_EQ(RectTransform::RectOf(top), (ScreenRect{0, 1900, 1000, 100})) << "the notch is the page's own";
    canvas.fitSafeArea = true;
    EXPECT_EQ(canvas.rect(), (ScreenRect{10, 50, 970, 1850}));
    EXPECT_EQ(RectTransform::RectOf(top), (ScreenRect{10, 1800, 970, 100}));
    // Insets larger than the screen (a bad report) still leave a rect on the screen.
    input.SetSafeInsets({-5, 3000}, {2000, 0});
    const ScreenRect r = canvas.rect();
    EXPECT_EQ(r.x, 0);
    EXPECT_GE(r.width, 1);
    EXPECT_GE(r.height, 1);
    EXPECT_LE(r.y + r.height, 2000 + 1);
}

} // namespace
