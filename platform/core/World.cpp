#include "platform/core/World.h"

// Sections, in file order:
//   objects     creating, cloning (Instantiate, CloneInto), destroying and retiring objects
//   activation  active-in-hierarchy flags, OnCreate / OnActivate / OnDeactivate as they change
//   search      what the type index is told, and the searches by tag, name and scene
//   scenes      unloaded scenes, loading at the end of a frame or at once, moving between scenes
//   callbacks   the guarded calls, first frames and the per-frame passes
//   routines    starting one (the scheduler in detail/ runs them) and the awaiters
//   frame       RunFrame's order, due destructions, the end of the frame and compaction

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <stdexcept>

#include "platform/core/CallbackGuard.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"

namespace Engine {
namespace {
World* current = nullptr;
constexpr double StepEpsilon = 1e-9; // absorbs rounding when frames sum exactly to a step
} // namespace

World::World() {
    auto make = [&](std::string name, bool loaded) {
        scenes_.push_back(std::make_unique<Scene>(nextSceneHandle_++, std::move(name), loaded));
        return scenes_.back().get();
    };
    activeScene_ = make("Untitled", true);
    keptScene_ = make("KeptAcrossLoads", true);
    // Created as not loaded, which makes UpdateActiveFlags hold everything in it inactive. Copies
    // can be put together here without one of their callbacks running.
    limbo_ = make("Limbo", false);
    previous_ = current;
    current = this;
}

World::~World() {
    // Remove everything without callbacks: the world is going away as a whole.
    routines_.DestroyAll();
    for (auto& o : store_.objects()) {
        if (!o) continue;
        for (auto& c : o->components_)
            c->MarkDestroyed();
        o->MarkDestroyed();
    }
    pendingDestroys_.clear();
    firstFrameQueue_.clear();
    store_.Clear();
    systems_.ClearAll();
    if (current == this) current = previous_;
}

World& World::Current() {
    if (!current) throw std::logic_error("no engine World exists");
    return *current;
}

World* World::CurrentOrNull() { return current; }

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, Scene* scene) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    obj->scene_ = scene ? scene : activeScene_;
    SceneObject& o = store_.Add(std::move(obj));
    RefreshObject(o);
    return o;
}

void World::Register(Component& component) {
    store_.Register(component);
    if (detail::TypeIndex::Searchable(component)) Listed(component);
}

void World::Unregister(Component& component) { store_.Unregister(component); }

SceneObject& World::CloneTree(const SceneObject& src, Scene& scene, Transform* parent,
                              std::vector<std::pair<Object*, Object*>>& map,
                              std::vector<std::pair<Component*, Component*>>& copies) {
    SceneObject& dst = CreateObject(src.name(), limbo_);
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    Transform& t = *dst.transform_;
    t.localPosition_ = src.transform_->localPosition_;
    t.localRotation_ = src.transform_->localRotation_;
    t.localScale_ = src.transform_->localScale_;
    t.ForgetWorldPose();
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
    }
    map.emplace_back(const_cast<SceneObject*>(&src), &dst);
    map.emplace_back(src.transform_, dst.transform_);
    for (auto& c : src.components_) {
        if (c.get() == src.transform_ || c->destroying_) continue;
        const ComponentInfo* info = ComponentRegistry::Find(typeid(*c));
        if (!info) {
            throw std::logic_error("cannot copy component " + DemangledTypeName(typeid(*c)) +
                                   ": it is not registered with WOODLINE_COMPONENT");
        }
        Component& copy = dst.AddComponent(*info);
        copy.enabled_ = c->enabled_;
        map.emplace_back(c.get(), &copy);
        copies.emplace_back(c.get(), &copy);
    }
    for (Transform* child : src.transform_->children_) {
        if (!child->owner_->destroying_) CloneTree(*child->owner_, scene, &t, map, copies);
    }
    return dst;
}

SceneObject& World::CloneInto(const SceneObject& original, Scene& scene, Transform* parent) {
    if (beforeCopy_) beforeCopy_(original);
    std::vector<std::pair<Object*, Object*>> map;
    std::vector<std::pair<Component*, Component*>> copies;
    SceneObject* root = nullptr;
    try {
        root = &CloneTree(original, scene, nullptr, map, copies);
        std::sort(map.begin(), map.end());
        // Fields are copied in the order of the originals' addresses, as the map walks them.
        std::sort(copies.begin(), copies.end(),
                  [](const auto& a, const auto& b) { return std::less<const Object*>()(a.first, b.first); });
        auto remap = [&](Object* target) -> Object* {
            auto it = std::lower_bound(map.begin(), map.end(), std::pair<Object*, Object*>(target, nullptr));
            return it != map.end() && it->first == target ? it->second : target;
        };
        for (const auto& copy : copies) {
            Component* src = copy.first;
            Component* dst = copy.second;
            CopyReflected([&](Fields& f) { dst->Reflect(f); }, [&](Fields& f) { src->Reflect(f); }, remap);
        }
    } catch (...) {
        // The first copy made is the root, also when the copy stopped half-way.
        if (!root && !map.empty()) root = static_cast<SceneObject*>(map.front().second);
        if (root) RemoveObjectTree(*root);
        throw;
    }
    if (parent) root->transform_->Reparent(parent, false);
    SetSceneRecursive(*root, &scene);
    return *root;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent, const std::optional<Vector3>& position,
                                const std::optional<Quaternion>& rotation) {
    // Built in limbo so no callback sees a half-copied tree.
    SceneObject& root = CloneInto(original, *limbo_, nullptr);
    Transform& t = *root.transform_;
    if (parent) t.Reparent(parent, false);
    // Until this line the tree is in limbo and inactive. The new scene takes effect on the active
    // flags only at RefreshObject below.
    SetSceneRecursive(root, parent ? parent->owner_->scene_ : activeScene_);
    // Set after parenting, so a given position or rotation is a world one. What is not given keeps
    // the original's local value under the new parent. Both come before RefreshObject, so OnCreate
    // sees the final pose.
    if (position) t.SetPosition(*position);
    if (rotation) t.SetRotation(*rotation);
    RefreshObject(root);
    return root;
}

// Only queues the target; it stays alive until the end of a frame, even with no delay. At time 10
// a delay of 0.5 gives a due time of 10.5, and the first frame to end at or past that removes it.
// A negative delay counts as zero.
void World::Destroy(Object& target, float delay) {
    if (target.IsDestroyed()) return;
    // Counted from the game time the caller sees (the fixed time inside a fixed step), as routine waits are.
    const double now = clock_.inFixedStep ? clock_.fixedTime : clock_.time;
    pendingDestroys_.push_back({Ref<Object>(&target), now + std::max(0.0f, delay)});
}

void World::DestroyNow(Object& target) {
    if (target.IsDestroyed()) return;
    if (auto* o = dynamic_cast<SceneObject*>(&target)) {
        RemoveObjectTree(*o);
    } else if (auto* t = dynamic_cast<Transform*>(&target)) {
        // Tested before Component, from which Transform derives; otherwise an object could lose
        // the transform that the rest of the code reads without a check.
        Log::Error("a Transform cannot be destroyed on its own; destroy its object '" + t->sceneObject().name() + "'");
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        RemoveComponent(*c);
    } else {
        NotifyRemoved(target);
    }
}

void World::NotifyRemoved(Object& object) { systems_.NotifyRemoved(object); }

void World::RemoveComponent(Component& c) {
    if (c.destroying_) return;
    MarkDestroying(c);
    c.runMask_ = 0;
    if (c.activated_) {
        c.activated_ = false;
        Call(c, "OnDeactivate", [&] { c.OnDeactivate(); });
    }
    if (c.created_) Call(c, "OnDestroyed", [&] { c.OnDestroyed(); });
    StopRoutines(c, {}, true);
    NotifyRemoved(c);
    c.MarkDestroyed();
    Unregister(c);
    auto& list = c.owner_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            store_.Bury(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void World::RemoveObjectTree(SceneObject& root) {
    if (root.destroying_ || root.IsDestroyed()) return;
    // Depth first, each object before its children, in child order.
    std::vector<SceneObject*> tree, stack{&root};
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        if (o.destroying_) continue;
        o.destroying_ = true;
        tree.push_back(&o);
        const auto& children = o.transform_->children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back((*it)->owner_);
    }
    for (SceneObject* o : tree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.runMask_ = 0;
            if (c.activated_) {
                c.activated_ = false;
                Call(c, "OnDeactivate", [&] { c.OnDeactivate(); });
            }
        }
    }
    for (SceneObject* o : tree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            MarkDestroying(c);
            if (c.created_) Call(c, "OnDestroyed", [&] { c.OnDestroyed(); });
        }
    }
    for (SceneObject* o : tree) {
        for (auto& c : o->components_) {
            StopRoutines(*c, {}, true);
            NotifyRemoved(*c);
        }
        NotifyRemoved(*o);
    }
    if (Transform* p = root.transform_->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root.transform_), sib.end());
        root.transform_->parent_ = nullptr;
        root.transform_->ForgetWorldPose();
    }
    for (SceneObject* o : tree)
        Retire(*o);
}

void World::Retire(SceneObject& o) {
    for (auto& c : o.components_) {
        c->MarkDestroyed();
        Unregister(*c);
    }
    o.MarkDestroyed();
    store_.Retire(o);
}

// ---------------------------------------------------------------- activation

void World::SetSceneRecursive(SceneObject& object, Scene* scene) {
    object.scene_ = scene;
    for (Transform* child : object.transform_->children_)
        SetSceneRecursive(*child->owner_, scene);
}

void World::RefreshObject(SceneObject& o) {
    // Every object of the tree is active before the first callback runs, so searches made
    // by a creation callback find components whose own creation comes later.
    UpdateActiveFlags(o);
    RunActivation(o);
}

void World::UpdateActiveFlags(SceneObject& o) {
    if (o.destroying_ || o.IsDestroyed()) return;
    Transform* p = o.transform_->parent_;
    bool parentActive = p ? p->owner_->activeInHierarchy_ : true;
    SetActiveInHierarchy(o, parentActive && o.activeSelf_ && o.scene_->isLoaded());
    for (Transform* child : o.transform_->children_)
        UpdateActiveFlags(*child->owner_);
}

void World::RunActivation(SceneObject& o) {
    if (o.destroying_ || o.IsDestroyed()) return;
    Transform* p = o.transform_->parent_;
    bool parentActive = p ? p->owner_->activeInHierarchy_ : true;
    SetActiveInHierarchy(o, parentActive && o.activeSelf_ && o.scene_->isLoaded());
    // Callbacks may add, remove or reorder anything; re-read the lists at every step.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        RefreshComponent(*o.components_[i]);
        if (o.destroying_) return;
    }
    std::vector<Ref<SceneObject>> children;
    for (Transform* child : o.transform_->children_)
        children.emplace_back(child->owner_);
    for (auto& child : children) {
        if (child && child->transform_->parent_ == o.transform_) RunActivation(*child);
    }
}

// The mask is what CallAll tests. It stays zero until OnFirstFrame has been started, so no
// per-frame callback comes before it.
void World::UpdateRunMask(Component& c) {
    c.runMask_ = c.activated_ && c.firstFrameDone_ && !c.destroying_ ? c.callbacks_ : 0;
}

// Brings one component in line with its object. OnCreate runs once, when the object is first
// active, even if the component is disabled; OnActivate and OnDeactivate follow the object and the
// enabled flag together.
void World::RefreshComponent(Component& c) {
    if (c.destroying_ || c.owner_ == nullptr || &c == c.owner_->transform_) return;
    SceneObject& o = *c.owner_;
    if (o.activeInHierarchy_ && !c.created_) {
        // Set before the call, so a refresh triggered from inside OnCreate does not create it
        // twice. The activation flags below follow the same rule.
        c.created_ = true;
        Call(c, "OnCreate", [&] { c.OnCreate(); });
        if (c.destroying_) return;
    }
    bool shouldRun = o.activeInHierarchy_ && c.enabled_;
    if (shouldRun && !c.activated_) {
        c.activated_ = true;
        UpdateRunMask(c);
        // The queued flag prevents a second entry when a component is switched off and on before
        // its first frame.
        if (!c.firstFrameDone_ && !c.firstFrameQueued_) {
            c.firstFrameQueued_ = true;
            firstFrameQueue_.emplace_back(&c);
        }
        Call(c, "OnActivate", [&] { c.OnActivate(); });
    } else if (!shouldRun && c.activated_) {
        c.activated_ = false;
        UpdateRunMask(c);
        Call(c, "OnDeactivate", [&] { c.OnDeactivate(); });
    }
    // Routines end when the object goes inactive. Disabling just the component leaves them
    // running.
    if (!o.activeInHierarchy_ && !c.destroying_) StopRoutines(c, {}, true);
}

// ---------------------------------------------------------------- search

void World::SetActiveInHierarchy(SceneObject& o, bool active) {
    if (o.activeInHierarchy_ == active) return;
    o.activeInHierarchy_ = active;
    if (index_.Empty()) return;
    for (auto& c : o.components_) {
        if (c.get() == o.transform_ || c->destroying_) continue;
        if (active) {
            Listed(*c);
        } else {
            Unlisted(*c);
        }
    }
}

void World::MarkDestroying(Component& c) {
    if (detail::TypeIndex::Searchable(c)) Unlisted(c);
    c.destroying_ = true;
}

std::vector<Ref<SceneObject>> World::FindAllWithTag(std::string_view tag) const {
    std::vector<Ref<SceneObject>> out;
    for (auto& o : store_.objects()) {
        if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) out.emplace_back(o.get());
    }
    return out;
}

Ref<SceneObject> World::FindWithTag(std::string_view tag) const {
    for (auto& o : store_.objects()) {
        if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return Ref<SceneObject>(o.get());
    }
    return {};
}

Ref<SceneObject> World::FindByName(std::string_view name) const {
    for (auto& o : store_.objects()) {
        if (o && !o->destroying_ && o->activeInHierarchy_ && o->name() == name) return Ref<SceneObject>(o.get());
    }
    return {};
}

std::vector<Ref<SceneObject>> World::RootObjects(const Scene& scene) const {
    std::vector<Ref<SceneObject>> out;
    for (auto& o : store_.objects()) {
        if (o && !o->destroying_ && o->scene_ == &scene && !o->transform_->parent_) out.emplace_back(o.get());
    }
    return out;
}

size_t World::ObjectCount() const { return store_.ObjectCount(); }

size_t World::ComponentCount() const { return store_.ComponentCount(); }

// ---------------------------------------------------------------- scenes

Scene& World::CreateUnloadedScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(nextSceneHandle_++, std::move(name), false));
    return *scenes_.back();
}

void World::RemoveScene(Scene& scene) {
    if (scene.isLoaded()) throw std::logic_error("only an unloaded scene can be removed");
    for (auto& r : RootObjects(scene))
        RemoveObjectTree(*r);
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; }),
                  scenes_.end());
}

void World::SetBuildScenes(std::vector<std::string> paths) { buildScenes_ = std::move(paths); }

void World::LoadScene(int32_t buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildScenes_.size()) {
        Log::Error("scene build index " + std::to_string(buildIndex) + " is out of range (" +
                   std::to_string(buildScenes_.size()) + " scenes in the build)");
        return;
    }
    // Only a request, carried out in EndOfFrame. A later request in the same frame replaces it.
    pendingLoad_ = std::make_pair(buildScenes_[static_cast<size_t>(buildIndex)], buildIndex);
}

void World::LoadScene(const std::string& path) { pendingLoad_ = std::make_pair(path, -1); }

bool World::LoadSceneNow(const std::string& path, int32_t buildIndex) {
    if (!sceneSource_) {
        Log::Error("no scene source is set; cannot load " + path);
        return false;
    }
    Scene& staging = CreateUnloadedScene("Staging");
    auto clearStaging = [&] { RemoveScene(staging); };
    try {
        sceneSource_(*this, path, staging);
    } catch (const std::exception& e) {
        Log::Error(std::string("scene not loaded: ") + e.what());
        clearStaging();
        return false;
    }
    for (auto& r : RootObjects(*activeScene_)) {
        if (r) RemoveObjectTree(*r);
    }
    activeScene_->path_ = path;
    activeScene_->buildIndex_ = buildIndex;
    auto roots = RootObjects(staging);
    for (auto& r : roots)
        SetSceneRecursive(*r, activeScene_);
    clearStaging();
    for (auto& r : roots) {
        if (r) UpdateActiveFlags(*r);
    }
    for (auto& r : roots) {
        if (r) RunActivation(*r);
    }
    return true;
}

void World::KeepAcrossLoads(SceneObject& object) {
    if (object.destroying_) return;
    // Under a parent in the active scene the object would be removed along with that parent at the
    // next load.
    if (object.transform_->parent_) object.transform_->SetParent(nullptr, true);
    SetSceneRecursive(object, keptScene_);
    RefreshObject(object);
}

void World::MoveToScene(SceneObject& root, Scene& scene) {
    if (root.transform_->parent_) throw std::logic_error("only a root object can move to another scene");
    SetSceneRecursive(root, &scene);
    // The target scene decides what happens: in an unloaded one the tree is deactivated, in a
    // loaded one it may start.
    RefreshObject(root);
}

// ---------------------------------------------------------------- callbacks

template <class Fn> void World::Call(Component& c, const char* callback, Fn&& fn) {
    CallbackGuard::Run(&c, callback, std::forward<Fn>(fn));
}

void World::RunFirstFrames() {
    // Newcomers added by a first-frame callback get theirs in the same pass.
    for (size_t i = 0; i < firstFrameQueue_.size(); ++i) {
        Component* c = firstFrameQueue_[i].Get();
        if (!c) continue;
        // Cleared even when the callback is skipped below, so a component that was switched off
        // while waiting can queue again on its next activation.
        c->firstFrameQueued_ = false;
        if (c->destroying_ || c->firstFrameDone_ || !c->activated_) continue;
        c->firstFrameDone_ = true;
        UpdateRunMask(*c);
        Call(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
    firstFrameQueue_.clear();
}

template <void (Component::*Callback)(), uint8_t Bit> void World::CallAll(const char* callbackName) {
    constexpr int Index = std::countr_zero(static_cast<unsigned>(Bit));
    static_assert(Index < 4, "per-frame callbacks only");
    if (store_.CallbackUsers(Index) == 0) return;
    // Components created during the pass wait for the next one.
    const std::vector<size_t>& callees = store_.Callees(Index);
    const size_t n = callees.size();
    for (size_t j = 0; j < n; ++j) {
        // Indexed afresh each time: a callback may add components and move both vectors.
        Component* c = store_.ComponentAt(callees[j]);
        if (c && (c->runMask_ & Bit)) {
            CallbackGuard::Run(c, callbackName, [c] { (c->*Callback)(); });
        }
    }
}

void World::RunImmediateGuiPass() { CallAll<&Component::OnImmediateGui, CallsOnImmediateGui>("OnImmediateGui"); }

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component& owner, std::string name, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (owner.destroying_ || owner.IsDestroyed() || !owner.owner_ || !owner.owner_->activeInHierarchy_) {
        h.destroy();
        Log::Error("routine '" + name + "' cannot start: its object '" + (owner.owner_ ? owner.owner_->name() : "?") +
                   "' is inactive");
        return;
    }
    h.promise().clock = &clock_;
    routines_.Start(owner, std::move(name), h);
}

namespace {
// Never null for a started routine; the stand-in keeps the waits from touching anything that could fail.
const Clock& ClockOf(const Routine::promise_type& p) noexcept {
    static const Clock none;
    return p.clock ? *p.clock : none;
}
} // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    const Clock& c = ClockOf(p);
    p.wait = RoutineWait::Seconds;
    p.wakeTime = (c.inFixedStep ? c.fixedTime : c.time) + seconds;
    p.afterFrame = c.frameCount;
}

void NextFixedStep::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = RoutineWait::FixedStep;
    p.afterStep = ClockOf(p).fixedStepCount;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = RoutineWait::Frame;
    p.afterFrame = ClockOf(p).frameCount;
}

// ---------------------------------------------------------------- frame

void World::RemoveSystem(System& system) { systems_.Remove(system); }

void World::RunFrame(double realDelta) {
    Clock& c = clock_;
    c.frameCount++;
    c.realtimeSinceStartup += realDelta;
    c.unscaledDeltaTime = std::min(std::max(realDelta, 0.0), c.maximumDeltaTime);
    c.deltaTime = c.unscaledDeltaTime * c.timeScale;
    c.unscaledTime += c.unscaledDeltaTime;
    c.time += c.deltaTime;

    // Newcomers (a loaded scene's objects too) start before input, so a touch never meets a half-started scene.
    RunFirstFrames();
    RunStage(FrameStage::Input);

    while (c.fixedDeltaTime > 0 && c.fixedTime + c.fixedDeltaTime <= c.time + StepEpsilon) {
        c.fixedTime += c.fixedDeltaTime;
        c.fixedStepCount++;
        c.inFixedStep = true;
        RunFirstFrames();
        CallAll<&Component::OnPhysicsStep, CallsOnPhysicsStep>("OnPhysicsStep");
        routines_.ResumeReady(RoutineWait::FixedStep, c);
        RunStage(FrameStage::PhysicsStep);
        c.inFixedStep = false;
    }

    RunFirstFrames();
    CallAll<&Component::OnFrame, CallsOnFrame>("OnFrame");
    routines_.ResumeReady(RoutineWait::Frame, c);
    RunStage(FrameStage::Tweens);
    RunStage(FrameStage::Animators);
    CallAll<&Component::OnLateFrame, CallsOnLateFrame>("OnLateFrame");
    RunStage(FrameStage::Render);
    RunStage(FrameStage::Gui);
    EndOfFrame();
}

void World::ProcessPendingDestroys() {
    if (pendingDestroys_.empty()) return;
    // Every chip waits here for its end: those not due stay in place, in order, with no new list.
    std::vector<PendingDestroy> due;
    size_t kept = 0;
    for (auto& p : pendingDestroys_) {
        if (!p.target) continue;
        if (p.due <= clock_.time + StepEpsilon) {
            due.push_back(std::move(p));
        } else {
            if (&pendingDestroys_[kept] != &p) pendingDestroys_[kept] = std::move(p);
            ++kept;
        }
    }
    pendingDestroys_.erase(pendingDestroys_.begin() + std::ptrdiff_t(kept), pendingDestroys_.end());
    for (auto& p : due) {
        if (p.target) DestroyNow(*p.target);
    }
}

void World::EndOfFrame() {
    ProcessPendingDestroys();
    if (pendingLoad_) {
        auto [path, index] = *pendingLoad_;
        // Cleared before loading, so a LoadScene call from a callback of the new scene is kept for
        // the next frame.
        pendingLoad_.reset();
        LoadSceneNow(path, index);
    }
    Compact();
}

void World::Compact() {
    routines_.Sweep();
    store_.EmptyGraveyard();
    // Same order after compaction, new numbers: the type lists follow.
    index_.Tidy(store_.Compact());
}

} // namespace Engine
