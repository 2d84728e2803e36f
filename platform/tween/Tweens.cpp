#include "platform/tween/Tweens.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

namespace {

// Frame steps are float seconds summed in double; this keeps "at its duration" from missing by a rounding.
constexpr double EndTolerance = 1e-6;

constexpr uint8_t AxisX = 1, AxisY = 2, AxisZ = 4, AllAxes = 7;

Vector3 Blend(const Vector4& a, const Vector4& b, float share) {
    return Vector3(a) * (1.0f - share) + Vector3(b) * share;
}

Vector4 Pack(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// The constructor takes w first while the packed form keeps it last, so this order must mirror
// Pack.
Quaternion Unpack(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

} // namespace

Tweens& Tweens::Of(World& world) { return world.OwnedSystem<Tweens>(world); }

Tweens::Tweens(World& world) : world_(&world) { world.AddSystem(*this); }

Tweens::~Tweens() { world_->RemoveSystem(*this); }

// ---------------------------------------------------------------- starting

Tweens::Entry& Tweens::Push(Transform& target, Kind kind, float duration) {
    // Kills between updates leave dead entries behind. They are cleared here only when there are
    // more than 64 and they outnumber the live ones: 65 dead of 100 compacts, 65 of 200 does not.
    // It has to happen before the append, so that the returned reference stays good until the next
    // one.
    if (running_ == 0 && dead_ > 64 && dead_ * 2 > entries_.size()) Compact();
    Entry& e = entries_.emplace_back();
    // Grows in step with entries_, so that index i means the same tween in both.
    actions_.emplace_back();
    e.target = Ref<Transform>(target);
    e.key = &target;
    e.id = nextId_++;
    e.duration = std::max(duration, 0.0f);
    e.kind = kind;
    ++tracked_[e.key];
    return e;
}

Tween Tweens::Start(Transform& target, Kind kind, uint8_t axes, const Vector3& to, float duration) {
    Entry& e = Push(target, kind, duration);
    e.axes = axes;
    e.to = Vector4(to, 0);
    // Holds the whole vector even for a one-axis tween; Apply copies only the axes in the mask, so
    // the zeros MoveX passes for y and z never reach the transform.
    e.from = Vector4(kind == Kind::Position ? target.position() : target.localPosition(), 0);
    return Tween(this, e.id);
}

Tween Tweens::StartRotation(Transform& target, Kind kind, const Quaternion& to, float duration) {
    Entry& e = Push(target, kind, duration);
    e.from = Pack(kind == Kind::Rotation ? target.rotation() : target.localRotation());
    // Slerp expects unit quaternions, and this value is also set on the transform as it stands
    // when the tween ends.
    e.to = Pack(glm::normalize(to));
    return Tween(this, e.id);
}

Tween Tweens::Move(Transform& t, const Vector3& to, float d) { return Start(t, Kind::Position, AllAxes, to, d); }
Tween Tweens::MoveX(Transform& t, float to, float d) { return Start(t, Kind::Position, AxisX, {to, 0, 0}, d); }
Tween Tweens::MoveY(Transform& t, float to, float d) { return Start(t, Kind::Position, AxisY, {0, to, 0}, d); }
Tween Tweens::MoveZ(Transform& t, float to, float d) { return Start(t, Kind::Position, AxisZ, {0, 0, to}, d); }
Tween Tweens::LocalMove(Transform& t, const Vector3& to, float d) {
    return Start(t, Kind::LocalPosition, AllAxes, to, d);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
    return Start(t, Kind::LocalPosition, AxisX, {to, 0, 0}, d);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
    return Start(t, Kind::LocalPosition, AxisY, {0, to, 0}, d);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
    return Start(t, Kind::LocalPosition, AxisZ, {0, 0, to}, d);
}

Tween Tweens::Rotate(Transform& target, const Vector3& euler, float duration, RotateMode mode) {
    return StartEuler(target, Kind::Euler, target.eulerAngles(), euler, duration, mode);
}

Tween Tweens::LocalRotate(Transform& target, const Vector3& euler, float duration, RotateMode mode) {
    return StartEuler(target, Kind::LocalEuler, target.localEulerAngles(), euler, duration, mode);
}

Tween Tweens::StartEuler(Transform& target, Kind kind, const Vector3& from, const Vector3& to, float duration,
                         RotateMode mode) {
    Entry& e = Push(target, kind, duration);
    // Fast turns each angle the short way round; full turns travel the plain difference.
    Vector3 travel = mode == RotateMode::Fast ? Vector3(Math::DeltaAngle(from.x, to.x), Math::DeltaAngle(from.y, to.y),
                                                        Math::DeltaAngle(from.z, to.z))
                                              : to - from;
    e.from = Vector4(from, 0);
    e.to = Vector4(travel, 0);
    return Tween(this, e.id);
}

Tween Tweens::Rotate(Transform& t, const Quaternion& to, float d) { return StartRotation(t, Kind::Rotation, to, d); }
Tween Tweens::LocalRotate(Transform& t, const Quaternion& to, float d) {
    return StartRotation(t, Kind::LocalRotation, to, d);
}

// ---------------------------------------------------------------- updating

void Tweens::Apply(const Entry& e, Transform& t, float share) {
    switch (e.kind) {
    case Kind::Position:
    case Kind::LocalPosition: {
        Vector3 v = Blend(e.from, e.to, share);
        if (e.axes != AllAxes) {
            // One axis leaves the others to whatever else moves them.
            Vector3 now = e.kind == Kind::Position ? t.position() : t.localPosition();
            if (e.axes & AxisX) now.x = v.x;
            if (e.axes & AxisY) now.y = v.y;
            if (e.axes & AxisZ) now.z = v.z;
            v = now;
        }
        if (e.kind == Kind::Position)
            t.SetPosition(v);
        else
            t.SetLocalPosition(v);
        break;
    }
    case Kind::Euler:
        t.SetRotation(Math::Euler(Vector3(e.from) + Vector3(e.to) * share));
        break;
    case Kind::LocalEuler:
        t.SetLocalRotation(Math::Euler(Vector3(e.from) + Vector3(e.to) * share));
        break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
        // A share of 1 or more takes the stored end exactly, without interpolation rounding. An
        // ease that overshoots therefore holds at the end here, while positions and Euler angles
        // go past it.
        Quaternion q = share >= 1.0f ? Unpack(e.to) : glm::slerp(Unpack(e.from), Unpack(e.to), share);
        if (e.kind == Kind::Rotation)
            t.SetRotation(q);
        else
            t.SetLocalRotation(q);
        break;
    }
    }
}

void Tweens::Run(FrameStage stage) {
    if (stage != FrameStage::Tweens || entries_.empty()) return;
    const double dt = world_->clock().deltaTime;
    // While this is positive neither Push nor KillAll compacts, so index i keeps naming the same
    // entry whatever a completion does.
    ++running_;
    // Tweens started by completions wait for the next update: their start value was read this frame.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        // A completion run earlier in this loop may have killed it.
        if (!e.alive) continue;
        Transform* t = e.target.Get();
        if (!t) {
            Finish(i, false);
            continue;
        }
        e.elapsed += dt;
        // A zero duration passes this test on its first update, which also keeps a zero divisor
        // out of the division below.
        if (e.elapsed + EndTolerance >= e.duration) {
            Apply(e, *t, 1.0f);
            // The reference e must not be used after this call, since a completion that starts
            // tweens can reallocate the entries.
            Finish(i, true);
        } else {
            float share = EaseValue(e.ease, static_cast<float>(e.elapsed / e.duration));
            // Whole-vector moves are the common case; keep them off the general path.
            if (e.axes == AllAxes && e.kind == Kind::Position)
                t->SetPosition(Blend(e.from, e.to, share));
            else if (e.axes == AllAxes && e.kind == Kind::LocalPosition)
                t->SetLocalPosition(Blend(e.from, e.to, share));
            else
                Apply(e, *t, share);
        }
    }
    --running_;
    // Still positive if this update was itself called from a completion; the outer loop then does
    // the compacting.
    if (running_ == 0 && dead_ > 0) Compact();
}

void Tweens::Finish(size_t index, bool complete) {
    // The entry must be alive on entry, or dead_ and the count in tracked_ would be changed twice.
    // It is marked dead before the action runs, so a completion that kills the same target does
    // not end this tween again.
    Entry& e = entries_[index];
    e.alive = false;
    ++dead_;
    Untrack(e.key);
    e.target.Reset();
    // Moved to a local because the action may start tweens, which can reallocate actions_ while it
    // is executing.
    std::function<void()> action = std::move(actions_[index]);
    actions_[index] = nullptr;
    if (!complete || !action) return;
    // Keeps entries in place during the action even when Tween::Kill got here outside a loop.
    ++running_;
    // Catching here lets running_ come back down and the calling loop go on to the remaining
    // tweens.
    try {
        action();
    } catch (const std::exception& ex) {
        Log::Error(std::string("tween completion failed: ") + ex.what());
    } catch (...) {
        Log::Error("tween completion failed");
    }
    --running_;
}

void Tweens::Untrack(const Object* key) {
    auto it = tracked_.find(key);
    // Erasing at zero means a key is present only while it has live tweens, so Kill and
    // ObjectRemoved can turn other objects away with one lookup.
    if (it != tracked_.end() && --it->second == 0) tracked_.erase(it);
}

void Tweens::Compact() {
    // Slides live entries down without reordering them, which keeps the ids sorted for Find. With
    // the middle one of three dead, the third moves to index 1 and the size becomes 2. Callers
    // must make sure running_ is 0.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].alive) continue;
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            actions_[kept] = std::move(actions_[i]);
        }
        ++kept;
    }
    entries_.resize(kept);
    actions_.resize(kept);
    dead_ = 0;
}

// ---------------------------------------------------------------- stopping

int32_t Tweens::Kill(Transform& target, bool complete) {
    if (!tracked_.contains(&target)) return 0;
    int32_t killed = 0;
    // Completions may start tweens on the same target; those are not ours to stop.
    const size_t n = entries_.size();
    ++running_;
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.alive || e.key != &target) continue;
        Transform* t = e.target.Get();
        if (t && complete) Apply(e, *t, 1.0f);
        Finish(i, complete && t);
        // Only tested, not dereferenced, because the completion may have removed the target.
        // Entries whose target was already gone are ended but not counted.
        if (t) ++killed;
    }
    // The dead entries stay until the next Run, or until Push finds enough of them.
    --running_;
    return killed;
}

void Tweens::KillAll() {
    // Runs no completions. If called from one, the entries stay in place and the outer loop skips
    // them as dead.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].alive) continue;
        entries_[i].alive = false;
        entries_[i].target.Reset();
        actions_[i] = nullptr;
        ++dead_;
    }
    tracked_.clear();
    if (running_ == 0) Compact();
}

void Tweens::ObjectRemoved(Object& object) {
    auto it = tracked_.find(&object);
    if (it == tracked_.end()) return;
    // The iterator is not used from here on, because the last Finish for this key erases it from
    // tracked_.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].alive && entries_[i].key == &object) Finish(i, false);
    }
}

size_t Tweens::ActiveCount() const {
    // An entry can stay alive until the next Run after its target is gone, so the target is
    // checked as well.
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive && e.target; }));
}

size_t Tweens::ActiveCount(const Transform& target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return e.alive && e.key == &target && e.target; }));
}

Tweens::Entry* Tweens::Find(uint64_t id) {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, uint64_t v) { return e.id < v; });
    // The id may belong to an ended entry still waiting for Compact, hence the alive test. Ids
    // start at 1, so 0 matches nothing.
    return it != entries_.end() && it->id == id && it->alive ? &*it : nullptr;
}

const Tweens::Entry* Tweens::Find(uint64_t id) const { return const_cast<Tweens*>(this)->Find(id); }

} // namespace Engine
