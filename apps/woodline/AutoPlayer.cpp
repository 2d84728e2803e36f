#include "AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "game/stations/Carver.h"
#include "game/stations/CarverPointTrigger.h"
#include "game/stations/Knife.h"
#include "game/stations/PainterTrigger.h"
#include "game/stations/Polish.h"
#include "game/stations/RotationDoor.h"
#include "game/stations/Saw.h"
#include "game/stations/ShapeShifter.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace Engine;

namespace {
constexpr int32_t SteerEvery = 75;     // frames between steering drags
constexpr int32_t SteerFrames = 14;    // frames one drag lasts
constexpr float SteerPixels = 0.16f;   // share of the screen width one drag covers
constexpr float MaxStepPixels = 36.0f; // the most a finger moves in one frame
constexpr float CloseEnough = 0.04f;   // world units between a carried piece and its aim
constexpr float SteerDeadband = 0.03f; // world units the conveyor may stand off its aim
constexpr float RowDepth = 1.0f;       // stations this close along the track form one row
constexpr float PassedMargin = 0.8f;   // a stop counts as passed once the column's tail is this far beyond it
} // namespace

bool AutoPlayer::PanelShown(const std::string& name) const { return static_cast<bool>(world_.FindByName(name)); }

Vector2 AutoPlayer::ScreenOf(const Vector3& world) const {
    Vector3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void AutoPlayer::BeginLevel() {
    phase_ = Phase::WaitStart;
    phaseFrame_ = 0;
    levelStartFrame_ = frame_;
    levelStartTime_ = world_.clock().time;
    carry_ = Carry::Idle;
    piece_.Reset();
    target_.Reset();
    steerLeft_ = 0;
    steerCount_ = 0;
    attempts_ = 0;
    stops_.clear();
    stopsFound_ = false;
    regrip_ = 0;
}

std::vector<PointerEvent> AutoPlayer::Poll(uint64_t frame) {
    std::vector<PointerEvent> out;
    frame_ = frame;
    // A new controller object means the scene was loaded again: a new level.
    // A search walks every object, chips included: the one found stands until it goes or changes.
    if (!controller_ || !controller_->activeInHierarchy() || controller_->name() != "GameManager")
        controller_ = world_.FindByName("GameManager");
    const Ref<SceneObject>& controller = controller_;
    if (controller && controller->LifeRecord() != sceneMark_) {
        sceneMark_ = controller->LifeRecord();
        BeginLevel();
    }
    ++phaseFrame_;
    const Vector2 centre(static_cast<float>(Input::screenWidth()) * 0.5f,
                         static_cast<float>(Input::screenHeight()) * 0.4f);
    auto tap = [&](Vector2 at) {
        out.push_back({PointerAction::Down, at});
        out.push_back({PointerAction::Up, at});
    };

    switch (phase_) {
    case Phase::WaitStart:
        if (PanelShown("Start Panel") && phaseFrame_ >= 20 && !debugDone_ && (debugTimeScale || debugWipe)) {
            if (phaseFrame_ % 10 == 0 && !StepDebug(out)) {
                // The level's count starts after the visit, so runs with and without it compare.
                debugDone_ = true;
                levelStartFrame_ = frame_;
                levelStartTime_ = world_.clock().time;
                phaseFrame_ = 0;
            }
            break;
        }
        if (PanelShown("Start Panel") && phaseFrame_ >= 20) {
            tap(centre);
            phase_ = Phase::Run;
            phaseFrame_ = 0;
        }
        break;
    case Phase::Run: {
        Ref<Camera> camera = Camera::Main();
        Transform* parent = camera ? camera->transform().parent() : nullptr;
        if (parent && parent->sceneObject().name() == "Table View") {
            if (pressed_) out.push_back({PointerAction::Up, pointer_});
            pressed_ = false;
            phase_ = Phase::Table;
            phaseFrame_ = 0;
            break;
        }
        StepRun(out);
        break;
    }
    case Phase::Table:
        if (PanelShown("Win Panel") || PanelShown("Lose Panel")) {
            if (pressed_) out.push_back({PointerAction::Up, pointer_});
            pressed_ = false;
            LevelResult r;
            r.won = PanelShown("Win Panel");
            r.frames = frame_ - levelStartFrame_;
            r.gameSeconds = world_.clock().time - levelStartTime_;
            phase_ = Phase::Ended;
            phaseFrame_ = 0;
            if (onLevelEnd) onLevelEnd(r);
            break;
        }
        if (phaseFrame_ > 70) StepTable(out); // the camera has glided to the table by then
        break;
    case Phase::Ended:
        if (phaseFrame_ == 45) {
            const char* button = PanelShown("Win Panel") ? "Next Button" : "Retry Button";
            if (Ref<SceneObject> b = world_.FindByName(button)) tap(RectTransform::RectOf(*b).center());
        }
        break;
    }
    return out;
}

bool AutoPlayer::StepDebug(std::vector<PointerEvent>& out) {
    auto tapOn = [&](const char* name) {
        Ref<SceneObject> o = world_.FindByName(name);
        if (!o) return false;
        const Vector2 at = RectTransform::RectOf(*o).center();
        out.push_back({PointerAction::Down, at});
        out.push_back({PointerAction::Up, at});
        return true;
    };
    switch (debugStep_++) {
    case 0:
        return tapOn("Debug Button");
    case 1: {
        if (!debugTimeScale) return StepDebug(out);
        // A press on the track sets the value under the finger.
        Ref<SceneObject> area = world_.FindByName("Slide Area");
        Ref<SceneObject> sliderObject = world_.FindByName("Time Scale Slider");
        Ref<Slider> slider = sliderObject ? sliderObject->GetComponent<Slider>() : Ref<Slider>();
        if (!area || !slider) return false;
        const ScreenRect track = RectTransform::RectOf(*area);
        const float t = (*debugTimeScale - slider->minValue) / (slider->maxValue - slider->minValue);
        const Vector2 at(track.x + t * track.width, track.center().y);
        out.push_back({PointerAction::Down, at});
        out.push_back({PointerAction::Up, at});
        return true;
    }
    case 2:
        if (!debugWipe) return StepDebug(out);
        debugDone_ = true; // the scene loads again at once; the new one is played as it is
        return tapOn("Reset Data Button");
    case 3:
        return tapOn("Close Debug Button");
    default:
        return false;
    }
}

void AutoPlayer::FindStops() {
    stopsFound_ = true;
    stops_.clear();
    // The colour that scores: the pieces' own.
    Color correct = Color::Red();
    for (const Ref<Wood>& w : world_.FindAll<Wood>()) {
        if (w->painting) {
            correct = w->correctColor;
            break;
        }
    }
    auto add = [&](const Component& c, bool want) {
        const Vector3 p = c.transform().position();
        stops_.push_back({p.x, p.z, want});
    };
    // Knives make the halves a saw parts and the right paint adds to the score; a press further on
    // throws halves away, so a knife before one is passed by. A player out to lose does the opposite.
    std::optional<float> press;
    for (const Ref<ShapeShifter>& c : world_.FindAll<ShapeShifter>())
        press = std::min(press.value_or(1e30f), c->transform().position().z);
    for (const Ref<Knife>& c : world_.FindAll<Knife>())
        add(*c, !(press && c->transform().position().z < *press) != lose_);
    for (const Ref<Saw>& c : world_.FindAll<Saw>())
        add(*c, true);
    for (const Ref<Carver>& c : world_.FindAll<Carver>())
        add(*c, true);
    for (const Ref<CarverPointTrigger>& c : world_.FindAll<CarverPointTrigger>())
        add(*c, true);
    for (const Ref<ShapeShifter>& c : world_.FindAll<ShapeShifter>())
        add(*c, true);
    for (const Ref<Polish>& c : world_.FindAll<Polish>())
        add(*c, true);
    for (const Ref<RotationDoor>& c : world_.FindAll<RotationDoor>())
        add(*c, true);
    for (const Ref<PainterTrigger>& c : world_.FindAll<PainterTrigger>()) {
        const Color k = c->paintColor ? c->paintColor->color() : Color::Clear();
        const bool right = std::abs(k.r - correct.r) + std::abs(k.g - correct.g) + std::abs(k.b - correct.b) < 1e-3f;
        add(*c, right != lose_);
    }
    std::stable_sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.z < b.z; });
}

std::optional<float> AutoPlayer::SteerTarget() const {
    Ref<WoodManager> line = world_.FindFirst<WoodManager>();
    if (!line || line->timbers.empty()) return std::nullopt;
    float tail = 1e30f;
    for (const Ref<Wood>& w : line->timbers) {
        if (w && w->transform().parent()) tail = std::min(tail, w->transform().parent()->position().z);
    }
    // The first row of stations the column's tail has not yet passed.
    size_t first = 0;
    while (first < stops_.size() && stops_[first].z + PassedMargin < tail)
        ++first;
    if (first == stops_.size()) return std::nullopt;
    const float rowZ = stops_[first].z;
    const float x = line->transform().position().x;
    std::optional<float> best;
    std::vector<float> avoid;
    for (size_t i = first; i < stops_.size() && stops_[i].z < rowZ + RowDepth; ++i) {
        const Stop& s = stops_[i];
        if (!s.want) {
            avoid.push_back(s.x);
        } else if (!best || std::abs(s.x - x) < std::abs(*best - x)) {
            best = s.x;
        }
    }
    if (best) return std::clamp(*best, -line->clamp, line->clamp);
    // Only stations to miss in this row: the place within the clamp farthest from all of them.
    float where = x, margin = -1;
    for (int32_t k = 0; k <= 16; ++k) {
        const float c = -line->clamp + 2 * line->clamp * static_cast<float>(k) / 16.0f;
        float m = 1e30f;
        for (float a : avoid)
            m = std::min(m, std::abs(c - a));
        if (m > margin + 1e-4f) {
            margin = m;
            where = c;
        }
    }
    return where;
}

void AutoPlayer::StepRun(std::vector<PointerEvent>& out) {
    if (!stopsFound_) FindStops();
    if (stops_.empty()) {
        StepSweep(out);
        return;
    }
    StepSteer(out);
}

void AutoPlayer::StepSteer(std::vector<PointerEvent>& out) {
    // A finger kept on the screen, moved by as much as brings the conveyor onto its aim.
    Ref<WoodManager> line = world_.FindFirst<WoodManager>();
    const std::optional<float> target = SteerTarget();
    if (!line || !target) return;
    const float w = static_cast<float>(Input::screenWidth());
    if (regrip_ > 0) {
        if (--regrip_ == 0) {
            pointer_ = {w * 0.5f, static_cast<float>(Input::screenHeight()) * 0.3f};
            out.push_back({PointerAction::Down, pointer_});
            pressed_ = true;
        }
        return;
    }
    if (!pressed_) {
        pointer_ = {w * 0.5f, static_cast<float>(Input::screenHeight()) * 0.3f};
        out.push_back({PointerAction::Down, pointer_});
        pressed_ = true;
        return;
    }
    const float error = *target - line->transform().position().x;
    if (std::abs(error) < SteerDeadband || line->speed.x == 0) return;
    // The panel scales pixels by 1536 / width; the conveyor moves speed.x / 100 per unit of that.
    float pixels = error * 100.0f / line->speed.x * w / 1536.0f;
    pixels = std::clamp(pixels, -MaxStepPixels, MaxStepPixels);
    if (pointer_.x + pixels < w * 0.05f || pointer_.x + pixels > w * 0.95f) {
        out.push_back({PointerAction::Up, pointer_});
        pressed_ = false;
        regrip_ = 2;
        return;
    }
    pointer_.x += pixels;
    out.push_back({PointerAction::Move, pointer_});
}

void AutoPlayer::StepSweep(std::vector<PointerEvent>& out) {
    // Sweeps left and right in turn, as a player keeps the column moving on the line.
    if (steerLeft_ == 0) {
        if (phaseFrame_ % SteerEvery != 30) return;
        float direction = steerCount_ % 2 == 0 ? 1.0f : -1.0f;
        ++steerCount_;
        steerLeft_ = SteerFrames;
        steerStep_ = direction * SteerPixels * static_cast<float>(Input::screenWidth()) / SteerFrames;
        pointer_ = {static_cast<float>(Input::screenWidth()) * 0.5f, static_cast<float>(Input::screenHeight()) * 0.3f};
        out.push_back({PointerAction::Down, pointer_});
        pressed_ = true;
        return;
    }
    --steerLeft_;
    if (steerLeft_ == 0) {
        out.push_back({PointerAction::Up, pointer_});
        pressed_ = false;
        return;
    }
    pointer_.x += steerStep_;
    out.push_back({PointerAction::Move, pointer_});
}

void AutoPlayer::StepTable(std::vector<PointerEvent>& out) {
    if (wait_ > 0) {
        --wait_;
        return;
    }
    switch (carry_) {
    case Carry::Idle: {
        // The next piece still waiting on a slot, and the first free base.
        // A piece the player can see: a blank the carver or the press hid is not touched.
        Ref<SceneObject> next;
        Vector3 grip{0, 0, 0};
        for (auto& p : world_.FindAllWithTag("Player")) {
            Transform* holder = p->transform().parent();
            Transform* slot = holder ? holder->parent() : nullptr;
            Ref<MeshRenderer> look = p->GetComponent<MeshRenderer>();
            if (!look || !look->enabled()) continue;
            if (slot && slot->sceneObject().name().rfind("Slot", 0) == 0) {
                next = p;
                grip = look->worldBounds().center();
                break;
            }
        }
        auto bases = world_.FindAllWithTag("Base");
        if (!next || bases.empty()) return;
        piece_ = next;
        target_ = bases.front();
        gain_ = 0; // measured again for every piece: pieces differ in how they follow the finger
        pointer_ = ScreenOf(grip);
        probeStart_ = piece_->transform().parent()->position();
        out.push_back({PointerAction::Down, pointer_});
        pressed_ = true;
        carry_ = Carry::Probe;
        return;
    }
    case Carry::Probe:
        // One move past the drag threshold tells how far the piece follows a pixel.
        pointer_.x += 24;
        out.push_back({PointerAction::Move, pointer_});
        carry_ = Carry::Move;
        wait_ = 1;
        return;
    case Carry::Move: {
        if (!piece_ || !piece_->transform().parent()) {
            carry_ = Carry::Release;
            return;
        }
        Transform* holder = piece_->transform().parent();
        if (gain_ == 0) {
            float moved = holder->position().x - probeStart_.x;
            if (std::abs(moved) < 1e-6f) { // not picked up: try again later
                out.push_back({PointerAction::Up, pointer_});
                pressed_ = false;
                carry_ = Carry::Idle;
                wait_ = 10;
                if (++attempts_ > 20) piece_.Reset();
                return;
            }
            gain_ = moved / 24.0f;
        }
        Vector3 aim = target_ ? target_->transform().position() : holder->position();
        aim.y += 0.14f; // held just over the disc, as a piece lies on it: the table keeps it that high
        Vector2 error(aim.x - holder->position().x, aim.y - holder->position().y);
        if (glm::length(error) < CloseEnough) {
            carry_ = Carry::Release;
            return;
        }
        // Most of the way each frame, so a gain that is a little off settles instead of swinging.
        Vector2 pixels = error * 0.7f / gain_;
        float len = glm::length(pixels);
        if (len > MaxStepPixels) pixels *= MaxStepPixels / len;
        pointer_ += pixels;
        out.push_back({PointerAction::Move, pointer_});
        return;
    }
    case Carry::Release:
        out.push_back({PointerAction::Up, pointer_});
        pressed_ = false;
        carry_ = Carry::Settle;
        wait_ = 12;
        return;
    case Carry::Settle:
        piece_.Reset();
        target_.Reset();
        carry_ = Carry::Idle;
        return;
    }
}
