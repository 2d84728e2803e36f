// A headless world with Input and the UI event system, a 540 x 960 canvas, and
// helpers to add rect elements and to record the pointer events they receive.
// Depends on platform/ui and platform/input.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/PointerScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace UiTest {

using namespace Engine;

// Holds the event data by value, so a test can inspect each event as it was on delivery, after
// later events have changed the pointer's state.
struct Received {
    std::string what; // "<object> <event>"
    PointerEventData data;
};

// Writes every pointer event its object gets into a shared log.
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IPointerEnterHandler,
                  IPointerExitHandler {
    // Must be set before the first event arrives, since Note uses it without a null check.
    std::vector<Received>* log = nullptr;
    void Note(const char* what, const PointerEventData& d) { log->push_back({sceneObject().name() + " " + what, d}); }
    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(const PointerEventData& d) override { Note("click", d); }
    void OnBeginDrag(const PointerEventData& d) override { Note("begin-drag", d); }
    void OnDrag(const PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(const PointerEventData& d) override { Note("end-drag", d); }
    void OnPointerEnter(const PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(const PointerEventData& d) override { Note("exit", d); }
};

class UiWorld : public ::testing::Test {
protected:
    // Runs after all members are built, so script already exists although it is declared after
    // input.
    UiWorld() { input.SetSource(&script); }

    // A fixed-size element with its lower-left corner at (x, y) in canvas pixels.
    SceneObject& Element(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetParent(&(parent ? *parent : canvasObject).transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    Image& Target(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        SceneObject& o = Element(name, x, y, w, h, parent);
        o.AddComponent<Recorder>().log = &log;
        return o.AddComponent<Image>();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& r : log)
            out.push_back(r.what);
        return out;
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i)
            world.RunFrame(1.0 / 60);
    }

    // Declaration order matters here: input, events and the canvas object are all built from
    // world, so world has to come first.
    World world;
    Input input{world};
    EventSystem events{world, input};
    PointerScript script;
    // A reference member needs its object at construction, so the lambda creates the canvas on the
    // spot. It has no CanvasScaler; tests that need scaling add one.
    SceneObject& canvasObject = [this]() -> SceneObject& {
        SceneObject& c = world.CreateObject("Canvas");
        c.AddComponent<Canvas>();
        return c;
    }();
    // Shared by all recorders, which keeps the order of events across different objects.
    std::vector<Received> log;
};

} // namespace UiTest
