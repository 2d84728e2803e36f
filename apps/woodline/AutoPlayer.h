// The built-in player: reads the screen as a person would (the HUD panel shown, pieces, bases and
// the stations along the track seen through the main camera) and answers only with pointer events.
// Depends on platform/core, input, render (camera) and ui (panel rects), and on game/ for where the
// conveyor and the stations stand; it acts on the game through the pointer alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/InputSource.h"

class AutoPlayer final : public Engine::InputSource {
public:
    struct LevelResult {
        bool won = false;
        uint64_t frames = 0;
        double gameSeconds = 0;
    };

    // `lose`: play to lose: miss the knives and the right paint and take the wrong one (and take a knife
    // that should be passed by before a press, which throws its halves away), so fewer pieces reach the
    // table than it has bases where a saw parts halves or a press follows; then place them all.
    AutoPlayer(Engine::World& world, bool lose) : world_(world), lose_(lose) {}

    std::vector<Engine::PointerEvent> Poll(uint64_t frame) override;

    // Called once per finished level (win or lose panel shown).
    std::function<void(const LevelResult&)> onLevelEnd;

    // Before the first run, once per process: open the debug panel with its corner button and set the
    // time scale with its slider, or press its reset-data button (the scene then loads again).
    std::optional<float> debugTimeScale;
    bool debugWipe = false;

private:
    enum class Phase { WaitStart, Run, Table, Ended };
    bool PanelShown(const std::string& name) const;
    Engine::Vector2 ScreenOf(const Engine::Vector3& world) const;
    // A station the column passes: where it stands and whether this player lines the column up with it.
    struct Stop {
        float x = 0, z = 0;
        bool want = true;
    };
    void StepRun(std::vector<Engine::PointerEvent>& out);
    void StepSweep(std::vector<Engine::PointerEvent>& out);
    void StepSteer(std::vector<Engine::PointerEvent>& out);
    void FindStops();
    // Where the conveyor should be now: lined up with the next wanted stop, or clear of unwanted ones.
    std::optional<float> SteerTarget() const;
    void StepTable(std::vector<Engine::PointerEvent>& out);
    void BeginLevel();
    // One step of the debug panel visit; false once there is nothing left to do.
    bool StepDebug(std::vector<Engine::PointerEvent>& out);

    Engine::World& world_;
    bool lose_;
    Phase phase_ = Phase::WaitStart;
    uint64_t phaseFrame_ = 0; // frames since the phase began
    uint64_t levelStartFrame_ = 0;
    double levelStartTime_ = 0;
    uint64_t frame_ = 0;
    Engine::Vector2 pointer_{0, 0};
    bool pressed_ = false;
    // Steering: a drag in progress and where it goes.
    int32_t steerLeft_ = 0;
    float steerStep_ = 0;
    int32_t steerCount_ = 0;
    std::vector<Stop> stops_; // sorted along the track
    bool stopsFound_ = false;
    int32_t regrip_ = 0; // frames until the finger goes down again at the centre
    // Table: the piece being carried and what it aims for.
    enum class Carry { Idle, Probe, Move, Release, Settle } carry_ = Carry::Idle;
    Engine::Ref<Engine::SceneObject> piece_;
    Engine::Ref<Engine::SceneObject> target_;
    Engine::Vector3 probeStart_{0, 0, 0};
    float gain_ = 0; // world units per pixel of drag
    int32_t wait_ = 0;
    int32_t attempts_ = 0;
    const void* sceneMark_ = nullptr;
    Engine::Ref<Engine::SceneObject> controller_; // the last found, while it stands

    int32_t debugStep_ = 0;
    bool debugDone_ = false;
};
