// A workpiece the knife can cut: on a trigger contact with a Knife it asks the slicer to cut it by
// the vertical plane at the knife's x, and marks the two parts for the saw (negOrPos, rotationCount
// of their Wood). Its cut settings are the Sliceable's. Depends on platform/slicer, game/line (Wood)
// and game/stations (Knife, ResultData).
#pragma once

#include "platform/core/Routine.h"
#include "platform/slicer/Sliceable.h"

class Knife;

class Slice : public Engine::Sliceable {
public:
    void Reflect(Engine::Fields& f) override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;

    Engine::Routine SliceStarted(Engine::Ref<Knife> knife);
    // The knife's x and z at the workpiece's height.
    Engine::Vector3 GetCollisionPoint(const Knife& knife) const;

    Engine::SliceAttempt PrepareData(const Engine::Plane& plane) override;
    void OnSliceFinished(const Engine::SliceResult& result) override;
};
