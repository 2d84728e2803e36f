#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/anim/Animators.h"
#include "platform/core/CallbackGuard.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

namespace {

// A frame that spans more passes of a very short loop than this fires only the last ones.
constexpr int64_t MaxPassesPerStep = 1000;

// Walks down one child name per round: "Arm/Hand" looks up "Arm", then "Hand" below it. An empty
// path skips the loop and returns the root; a name that is not found ends the walk with null.
Transform* FindPath(Transform& root, const std::string& path) {
    Transform* at = &root;
    size_t begin = 0;
    while (at && begin <= path.size() && !path.empty()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        at = at->Find(std::string_view(path).substr(begin, end - begin));
        begin = end + 1;
    }
    return at;
}

} // namespace

void Animator::Reflect(Fields& f) {
    f("states", states);
    f("clips", clips);
    f("defaultState", defaultState);
    f.Operation<std::string>("Play", [this](const std::string& state) { Play(state); });
}

void Animator::OnActivate() {
    Animators::Of(world()).Add(*this);
    if (current_.state >= 0 || states.empty()) return;
    if (defaultState.empty())
        Play(0);
    else
        Play(defaultState);
}

void Animator::OnDeactivate() { Animators::Of(world()).Remove(*this); }

// ---------------------------------------------------------------- states

int32_t Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// Builds the playback in a local and moves it out only on success, so a failed switch leaves what
// is playing untouched. A track with a missing object or unknown property does not fail the
// switch; it only gets a null target.
bool Animator::Enter(int32_t stateIndex, Playback& into) {
    const std::string& owner = sceneObject().name();
    if (stateIndex < 0 || static_cast<size_t>(stateIndex) >= states.size()) {
        Log::Error("Animator on '" + owner + "': no state " + std::to_string(stateIndex));
        return false;
    }
    const AnimatorState& state = states[static_cast<size_t>(stateIndex)];
    auto clip = std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == state.clip; });
    if (clip == clips.end()) {
        Log::Error("Animator on '" + owner + "': state '" + state.name + "' names no clip '" + state.clip + "'");
        return false;
    }
    Playback p;
    p.state = stateIndex;
    p.clip = static_cast<int32_t>(clip - clips.begin());
    for (const AnimationTrack& track : clip->tracks) {
        Property property = track.property == "localPosition"   ? Property::LocalPosition
                            : track.property == "localRotation" ? Property::LocalRotation
                            : track.property == "localScale"    ? Property::LocalScale
                                                                : Property::Unknown;
        Transform* target = FindPath(transform(), track.path);
        if (property == Property::Unknown) {
            Log::Error("Animator on '" + owner + "': clip '" + clip->name + "' keys unknown property '" +
                       track.property + "' (expected localPosition, localRotation or localScale)");
            target = nullptr;
        } else if (!target) {
            Log::Warning("Animator on '" + owner + "': clip '" + clip->name + "' keys missing object '" + track.path +
                         "'");
        }
        // Null targets are stored too: skipping them would shift the later entries away from their
        // tracks.
        p.targets.emplace_back(target);
        p.properties.push_back(property);
    }
    for (size_t i = 0; i < clip->events.size(); ++i)
        p.eventOrder.push_back(i);
    // Stable, so events at the same time fire in their authored order.
    std::stable_sort(p.eventOrder.begin(), p.eventOrder.end(),
                     [&](size_t a, size_t b) { return clip->events[a].time < clip->events[b].time; });
    into = std::move(p);
    // Lets FireEvents notice that a handler has switched state.
    ++plays_;
    return true;
}

bool Animator::Play(std::string_view state) {
    int32_t index = FindState(state);
    if (index < 0) {
        Log::Error("Animator on '" + sceneObject().name() + "': no state '" + std::string(state) + "'");
        return false;
    }
    return Play(index);
}

bool Animator::Play(int32_t stateIndex) {
    if (!Enter(stateIndex, current_)) return false;
    // Ends a running fade as well, otherwise the next Advance would go on blending from the old
    // playback. The new pose is first written by that Advance.
    fading_ = false;
    previous_ = {};
    channels_.clear();
    return true;
}

bool Animator::CrossFade(std::string_view state, float normalizedDuration) {
    int32_t index = FindState(state);
    if (index < 0) {
        Log::Error("Animator on '" + sceneObject().name() + "': no state '" + std::string(state) + "'");
        return false;
    }
    return CrossFade(index, normalizedDuration);
}

bool Animator::CrossFade(int32_t stateIndex, float normalizedDuration) {
    Playback next;
    if (!Enter(stateIndex, next)) return false;
    // The share is of the new clip's length: 0.25 of a 2 second clip fades for 0.5 seconds.
    // Negative shares count as zero and switch at once.
    const double duration = double(std::max(normalizedDuration, 0.0f)) * clips[size_t(next.clip)].length;
    if (current_.state < 0 || duration <= 0) {
        current_ = std::move(next);
        fading_ = false;
        previous_ = {};
        channels_.clear();
        return true;
    }
    // The playing state must move to the outgoing side before it is overwritten. If a fade was
    // already running, its older side is dropped here.
    previous_ = std::move(current_);
    current_ = std::move(next);
    fading_ = true;
    fadeElapsed_ = 0;
    fadeDuration_ = duration;
    // Every property either clip keys, matched to the track of each side.
    channels_.clear();
    // Finds or adds the channel of one property, so both clips' tracks for it meet in one entry:
    // old track 2 and new track 0 keying the same scale become the pair (2, 0). The reference is
    // used at once, as the next addition may move the vector's elements.
    auto channelOf = [&](Transform* t, Property property) -> Channel& {
        for (Channel& c : channels_) {
            if (c.target == t && c.property == property) return c;
        }
        Channel& c = channels_.emplace_back(
            Channel{Ref<Transform>(t), property, -1, -1, Read(*t, property), t->localRotation()});
        return c;
    };
    for (size_t i = 0; i < previous_.targets.size(); ++i) {
        // When two tracks of a clip key the same property, the later index replaces the earlier
        // one.
        if (Transform* t = previous_.targets[i].Get()) channelOf(t, previous_.properties[i]).fromTrack = int32_t(i);
    }
    for (size_t i = 0; i < current_.targets.size(); ++i) {
        if (Transform* t = current_.targets[i].Get()) channelOf(t, current_.properties[i]).toTrack = int32_t(i);
    }
    return true;
}

std::string Animator::CurrentStateName() const {
    return current_.state >= 0 && size_t(current_.state) < states.size() ? states[size_t(current_.state)].name
                                                                         : std::string();
}

// Three seconds into a looping 2 second clip gives 1.5. Before any state plays the result is 0,
// and a clip without length counts as finished at 1.
float Animator::NormalizedTime() const {
    if (current_.clip < 0) return 0;
    float length = clips[size_t(current_.clip)].length;
    return length > 0 ? static_cast<float>(current_.time / length) : 1.0f;
}

// ---------------------------------------------------------------- playing

float Animator::Speed(const Playback& p) const { return std::max(states[size_t(p.state)].speed, 0.0f); }

void Animator::Step(Playback& p, double seconds) const {
    const AnimationClip& clip = clips[size_t(p.clip)];
    p.time += seconds * Speed(p);
    // A clip that does not loop stops exactly at its length: 1.9 plus 0.2 in a 2 second clip gives
    // 2. Later steps then cover no time, so FireEvents does not repeat its last events.
    if (!clip.loop) p.time = std::min(p.time, double(std::max(clip.length, 0.0f)));
}

double Animator::ClipTime(const Playback& p) const {
    const AnimationClip& clip = clips[size_t(p.clip)];
    if (clip.length <= 0) return 0;
    // A looping time of 4.5 in a 2 second clip is sampled at 0.5. Without looping, Step has
    // already limited the time.
    return clip.loop ? std::fmod(p.time, double(clip.length)) : p.time;
}

// Holds the first value before the first key and the last value from the last key on. In between
// it takes the first key later than the time, which is why the times must ascend: keys 0 at 0 s
// and 10 at 2 s give 2.5 at 0.5 s. Two keys at one time after the first make a jump.
Vector3 Animator::Sample(const AnimationTrack& track, double time) {
    const auto& keys = track.keys;
    if (keys.empty()) return Vector3(0);
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time < keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            float span = b.time - a.time;
            float share = span > 0 ? static_cast<float>((time - a.time) / span) : 1.0f;
            return a.value * (1.0f - share) + b.value * share;
        }
    }
    return keys.back().value;
}

Vector3 Animator::Read(const Transform& t, Property property) {
    switch (property) {
    case Property::LocalPosition:
        return t.localPosition();
    case Property::LocalRotation:
        return t.localEulerAngles();
    case Property::LocalScale:
        return t.localScale();
    case Property::Unknown:
        break;
    }
    return Vector3(0);
}

void Animator::Write(Transform& t, Property property, const Vector3& value) {
    switch (property) {
    case Property::LocalPosition:
        t.SetLocalPosition(value);
        break;
    case Property::LocalRotation:
        t.SetLocalEulerAngles(value);
        break;
    case Property::LocalScale:
        t.SetLocalScale(value);
        break;
    case Property::Unknown:
        break;
    }
}

void Animator::ApplyPose() {
    const AnimationClip& clip = clips[size_t(current_.clip)];
    const double time = ClipTime(current_);
    for (size_t i = 0; i < current_.targets.size(); ++i) {
        if (Transform* t = current_.targets[i].Get()) {
            // A track without keys leaves its property alone; writing its sample would set it to
            // zero.
            if (!clip.tracks[i].keys.empty()) Write(*t, current_.properties[i], Sample(clip.tracks[i], time));
        }
    }
}

void Animator::ApplyFade(float weight) {
    const AnimationClip& fromClip = clips[size_t(previous_.clip)];
    const AnimationClip& toClip = clips[size_t(current_.clip)];
    const double fromTime = ClipTime(previous_);
    const double toTime = ClipTime(current_);
    for (const Channel& c : channels_) {
        Transform* t = c.target.Get();
        if (!t) continue;
        Vector3 from = c.fromTrack >= 0 ? Sample(fromClip.tracks[size_t(c.fromTrack)], fromTime) : c.startValue;
        // A property the new clip does not key takes the old side's value as its goal, so it
        // follows the old clip through the fade and stays where that leaves it.
        Vector3 to = c.toTrack >= 0 ? Sample(toClip.tracks[size_t(c.toTrack)], toTime) : from;
        if (c.property == Property::LocalRotation) {
            // Blend turns, not angle triples, so 350 and 10 meet through 0.
            Quaternion a = c.fromTrack >= 0 ? Math::Euler(from) : c.startRotation;
            t->SetLocalRotation(glm::slerp(a, Math::Euler(to), weight));
        } else {
            // From 2 to 6 at weight 0.25 gives 1.5 + 1.5 = 3.
            Write(*t, c.property, from * (1.0f - weight) + to * weight);
        }
    }
}

void Animator::Advance(float seconds) {
    if (current_.clip < 0) return;
    // Taken before the step, because FireEvents needs both ends of the time covered.
    const double from = current_.time;
    Step(current_, seconds);
    if (fading_) {
        Step(previous_, seconds);
        // The fade runs on plain seconds; a state's speed changes only the time within its clip.
        fadeElapsed_ += seconds;
        float weight = fadeElapsed_ >= fadeDuration_ ? 1.0f : static_cast<float>(fadeElapsed_ / fadeDuration_);
        ApplyFade(weight);
        // The blend at full weight has just been written, so the old side can go; from the next
        // call on ApplyPose takes over.
        if (weight >= 1.0f) {
            fading_ = false;
            previous_ = {};
            channels_.clear();
        }
    } else {
        ApplyPose();
    }
    // Events come last, after the pose is written, because a handler may switch state or destroy
    // this animator. During a fade only the incoming clip's events fire.
    FireEvents(from, current_.time);
}

// ---------------------------------------------------------------- events

// Events fire at their time on every pass of the clip the step [from, to) covers; a clip that
// stops at its end also fires the events at or after its length when it gets there.
bool Animator::FireEvents(double from, double to) {
    const AnimationClip& clip = clips[size_t(current_.clip)];
    if (clip.events.empty() || to <= from) return true;
    const uint64_t plays = plays_;
    auto fire = [&](size_t index) {
        Fire(clip.events[index], clip);
        // A switch made by the handler replaces current_, and with it the eventOrder being walked,
        // so the walk must end at once.
        return !IsDestroyed() && plays == plays_;
    };
    const double length = clip.length;
    if (!clip.loop || length <= 0) {
        // The step excludes its own end, so the last one needs this: going from 1.9 to 2 in a 2
        // second clip that does not loop, an event at 2 would otherwise be missed.
        const bool reachesEnd = to >= length;
        for (size_t i : current_.eventOrder) {
            double t = clip.events[i].time;
            if (t >= from && (t < to || reachesEnd) && !fire(i)) return false;
        }
        return true;
    }
    // With a length of 2, a step from 1.5 to 4.5 visits passes 0 to 2. An event at 0 falls on 0, 2
    // and 4 and fires for the last two.
    int64_t firstPass = static_cast<int64_t>(std::floor(from / length));
    const int64_t lastPass = static_cast<int64_t>(std::floor(to / length));
    // Limits the walk to 1001 passes, however much time the step covers.
    firstPass = std::max(firstPass, lastPass - MaxPassesPerStep);
    for (int64_t pass = firstPass; pass <= lastPass; ++pass) {
        const double base = double(pass) * length;
        for (size_t i : current_.eventOrder) {
            double t = base + std::min(double(clip.events[i].time), length);
            if (t >= from && t < to && !fire(i)) return false;
        }
    }
    return true;
}

void Animator::Fire(const AnimationEvent& event, const AnimationClip& clip) {
    for (const auto& component : sceneObject().components()) {
        if (component->IsDestroyed()) continue;
        Operation op = component->FindOperation(event.operation);
        if (!op) continue;
        OperationArgument argument;
        switch (op.ArgumentKind()) {
        case OperationArgKind::None:
            break;
        case OperationArgKind::Bool:
            argument = event.intArgument != 0;
            break;
        case OperationArgKind::Int:
            argument = event.intArgument;
            break;
        case OperationArgKind::Float:
            argument = event.floatArgument;
            break;
        case OperationArgKind::String:
            argument = event.stringArgument;
            break;
        case OperationArgKind::Object:
            argument = static_cast<Object*>(nullptr);
            break;
        }
        try {
            op(argument);
        } catch (...) {
            CallbackGuard::Report(component.get(), event.operation + " (event of clip '" + clip.name + "')",
                                  std::current_exception());
        }
        return;
    }
    // Once per clip and operation: a looping clip would repeat it every pass.
    std::string key = clip.name + '\n' + event.operation;
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(std::move(key));
    Log::Warning("Animator on '" + sceneObject().name() + "': no component of its object has operation '" +
                 event.operation + "' (clip '" + clip.name + "')");
}

} // namespace Engine
