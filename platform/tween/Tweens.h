// The tween facility, per world (made on first use, reached as world.Get<Tweens>() or
// Tweens::Of(world)): moves and rotates transforms over seconds of game time, advanced
// at FrameStage::Tweens, dropping tweens of removed targets.
// Depends on platform/core (World, System, Transform, Ref) and Tween.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/RotateMode.h"
#include "platform/tween/Tween.h"

namespace Engine {

class World;

class Tweens final : public System {
public:
    // world.Get<Tweens>(), made and owned by the World on first use.
    static Tweens& Of(World& world);

    // Registers itself with `world`.
    explicit Tweens(World& world);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Start values are read now; every tween eases quadratic-out unless told otherwise. A zero duration
    // lands, like any other, on the next update: a Kill of its target before then drops it unapplied.
    Tween Move(Transform& target, const Vector3& to, float duration);
    Tween MoveX(Transform& target, float to, float duration);
    Tween MoveY(Transform& target, float to, float duration);
    Tween MoveZ(Transform& target, float to, float duration);
    Tween LocalMove(Transform& target, const Vector3& to, float duration);
    Tween LocalMoveX(Transform& target, float to, float duration);
    Tween LocalMoveY(Transform& target, float to, float duration);
    Tween LocalMoveZ(Transform& target, float to, float duration);
    // To Euler degrees (applied z, then x, then y).
    Tween Rotate(Transform& target, const Vector3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
    Tween LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration,
                      RotateMode mode = RotateMode::Fast);
    // To a rotation by spherical interpolation, the short way.
    Tween Rotate(Transform& target, const Quaternion& to, float duration);
    Tween LocalRotate(Transform& target, const Quaternion& to, float duration);

    // Stops every tween of `target`; with `complete`, each jumps to its end and runs its completion.
    // Returns how many were stopped.
    int32_t Kill(Transform& target, bool complete = false);
    void KillAll();
    // Tweens still running on live targets.
    size_t ActiveCount() const;
    size_t ActiveCount(const Transform& target) const;

    void Run(FrameStage stage) override;
    void ObjectRemoved(Object& object) override;

private:
    friend class Tween;

    enum class Kind : uint8_t { Position, LocalPosition, Euler, LocalEuler, Rotation, LocalRotation };

    // Kept small: the update walks these every frame; completions sit apart in actions_.
    struct Entry {
        Ref<Transform> target;
        const Object* key; // the target's address, to match removal notices
        uint64_t id;
        double elapsed = 0;
        float duration;
        Kind kind;
        uint8_t axes; // positions: bit 0 x, bit 1 y, bit 2 z
        bool alive = true;
        Ease ease = Ease::OutQuad;
        // Positions: start and end. Euler kinds: start angles and the degrees to travel.
        // Quaternions: start and end as (x, y, z, w).
        Vector4 from{0};
        Vector4 to{0};
    };
    Tween Start(Transform& target, Kind kind, uint8_t axes, const Vector3& to, float duration);
    Tween StartRotation(Transform& target, Kind kind, const Quaternion& to, float duration);
    Tween StartEuler(Transform& target, Kind kind, const Vector3& from, const Vector3& to, float duration,
                     RotateMode mode);
    Entry& Push(Transform& target, Kind kind, float duration);
    static void Apply(const Entry& e, Transform& t, float share);
    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    // Ends entry `index`; with `complete` it runs the completion, which may reallocate the entries.
    void Finish(size_t index, bool complete);
    void Untrack(const Object* key);
    void Compact();

    World* world_;
    std::vector<Entry> entries_;                          // creation order, so ids are sorted
    std::vector<std::function<void()>> actions_;          // completion of entries_[i]
    std::unordered_map<const Object*, uint32_t> tracked_; // live tweens per target
    uint64_t nextId_ = 1;
    size_t dead_ = 0;
    int32_t running_ = 0; // entries may be appended but never moved while positive
};

} // namespace Engine
