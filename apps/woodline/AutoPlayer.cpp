#include "AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace Engine;

namespace {
constexpr int32_t SteerEvery = 75;      // frames between steering drags
constexpr int32_t SteerFrames = 14;     // frames one drag lasts
constexpr float SteerPixels = 0.16f;    // share of the screen width one drag covers
constexpr float MaxStepPixels = 36.0f;  // the most a finger moves in one frame
constexpr float CloseEnough = 0.04f;    // world units between a carried piece and its aim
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
}

std::vector<PointerEvent> AutoPlayer::Poll(uint64_t frame) {
    std::vector<PointerEvent> out;
    frame_ = frame;
    // A new controller object means the scene was loaded again: a new level.
    Ref<SceneObject> controller = world_.FindByName("GameManager");
    if (controller && controller->LifeRecord() != sceneMark_) {
        sceneMark_ = controller->LifeRecord();
        BeginLevel();
    }
    ++phaseFrame_;
    const Vector2 centre(static_cast<float>(Input::screenWidth()) * 0.5f, static_cast<float>(Input::screenHeight()) * 0.4f);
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

void AutoPlayer::StepRun(std::vector<PointerEvent>& out) {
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
        Ref<SceneObject> next;
        for (auto& p : world_.FindAllWithTag("Player")) {
            Transform* holder = p->transform().parent();
            Transform* slot = holder ? holder->parent() : nullptr;
            if (slot && slot->sceneObject().name().rfind("Slot", 0) == 0) {
                next = p;
                break;
            }
        }
        auto bases = world_.FindAllWithTag("Base");
        if (!next || bases.empty()) return;
        piece_ = next;
        target_ = bases.front();
        pointer_ = ScreenOf(piece_->transform().position());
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
        aim.y += 0.14f;           // held just over the disc, as a piece lies on it: the table keeps it that high
        if (lose_) aim.y += 1.2f; // above the bases, in line with nothing that takes a piece
        Vector2 error(aim.x - holder->position().x, aim.y - holder->position().y);
        if (glm::length(error) < CloseEnough) {
            carry_ = Carry::Release;
            return;
        }
        Vector2 pixels = error / gain_;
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
