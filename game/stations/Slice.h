// A workpiece the knife can cut: on a trigger contact with a Knife it asks the slicer to cut it by
// the vertical plane at the knife's x, and marks the two parts for the saw (negOrPos, rotationCount
// of their Wood). Its cut settings are the Sliceable's. Depends on platform/slicer, game/line (Wood)
// and game/stations (Knife, ResultData). Once a cut is in place the two parts stand apart by a
// small gap within their holder, and the knife gives a short burst where it cut.
#pragma once

#include "platform/core/Routine.h"
#include "platform/slicer/Sliceable.h"

class Knife;

class Slice : public Engine::Sliceable {
public:
    // World units between the two parts of a cut, so a cut piece reads as two at a glance.
    static constexpr float PartingGap = 0.1f;
    // Sparks at the cut from the knife's first particle system, if its model has one.
    static constexpr int32_t CutBurst = 24;

    void Reflect(Engine::Fields& f) override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;

    Engine::Routine SliceStarted(Engine::Ref<Knife> knife);
    // The knife's x and z at the workpiece's height.
    Engine::Vector3 GetCollisionPoint(const Knife& knife) const;

    Engine::SliceAttempt PrepareData(const Engine::Plane& plane) override;
    void OnSliceFinished(const Engine::SliceResult& result) override;

    // Moves the parts of a finished cut apart along X, each by half the gap.
    static void PartHalves(const Engine::SliceResult& result);
};
