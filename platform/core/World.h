// The engine's world: owns every scene object and component, the scenes, the
// clock, the timed routines and the slots of its systems, and runs the frame. The
// free functions below (Instantiate, Destroy, FindFirst, LoadScene...) act on the
// current World. Its rooms live in detail/: the object store, the type index, the
// routine scheduler and the system slots. Depends on the rest of platform/core and platform/reflect.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/detail/ObjectStore.h"
#include "platform/core/detail/RoutineScheduler.h"
#include "platform/core/detail/SystemSlots.h"
#include "platform/core/detail/TypeIndex.h"

namespace Engine {

// Fills an unloaded staging scene from a scene file; throws to refuse the file.
using SceneSource = std::function<void(World& world, const std::string& path, Scene& staging)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the free functions and Time act on: the most recently constructed live one.
    static World& Current();
    static World* CurrentOrNull();

    // --- objects ---
    // A new empty object, a root of `scene` (the active scene by default).
    SceneObject& CreateObject(std::string name, Scene* scene = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr,
                             const std::optional<Vector3>& position = std::nullopt,
                             const std::optional<Quaternion>& rotation = std::nullopt);
    // Deep copy into an unloaded scene without callbacks; used to build templates and scenes.
    SceneObject& CloneInto(const SceneObject& original, Scene& scene, Transform* parent);
    void Destroy(Object& target, float delay = 0);
    void DestroyNow(Object& target);

    // --- search (active objects of loaded scenes, creation order) ---
    // Components of type T or derived, enabled or not, on objects active in the hierarchy.
    template <class T> Ref<T> FindFirst() const {
        for (const Member& m : Matching<T>().members) {
            if (m.component) return Ref<T>(detail::TypeIndex::As<T>(m.component));
        }
        return {};
    }
    template <class T> std::vector<Ref<T>> FindAll() const {
        const TypeList& list = Matching<T>();
        std::vector<Ref<T>> out;
        out.reserve(list.members.size() - list.holes);
        for (const Member& m : list.members) {
            if (m.component) out.emplace_back(detail::TypeIndex::As<T>(m.component));
        }
        return out;
    }
    std::vector<Ref<SceneObject>> FindAllWithTag(std::string_view tag) const;
    Ref<SceneObject> FindWithTag(std::string_view tag) const;
    Ref<SceneObject> FindByName(std::string_view name) const;
    // Root objects of a scene in creation order.
    std::vector<Ref<SceneObject>> RootObjects(const Scene& scene) const;

    // --- scenes ---
    Scene& ActiveScene() { return *activeScene_; }
    Scene& KeptScene() { return *keptScene_; }
    Scene& CreateUnloadedScene(std::string name);
    // Removes an unloaded scene and its objects.
    void RemoveScene(Scene& scene);
    void SetBuildScenes(std::vector<std::string> paths);
    const std::vector<std::string>& BuildScenes() const { return buildScenes_; }
    void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    // Called with the original before every copy (Instantiate, CloneInto): the scene loader finishes a
    // template it has built only the root of.
    void SetBeforeCopy(std::function<void(const SceneObject&)> hook) { beforeCopy_ = std::move(hook); }
    // Takes effect at the end of the frame.
    void LoadScene(int32_t buildIndex);
    void LoadScene(const std::string& path);
    // Loads at once; returns false (and logs) when the file is refused, leaving the scene as it was.
    bool LoadSceneNow(const std::string& path, int32_t buildIndex = -1);
    void KeepAcrossLoads(SceneObject& object);
    // Moves a root object and its subtree into another scene.
    void MoveToScene(SceneObject& root, Scene& scene);

    // --- frame ---
    void RunFrame(double realDeltaSeconds);
    // Layer changes of this world's objects so far: whoever sorted objects by layer looks again
    // once it moved.
    uint64_t layerChanges() const { return layerChanges_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // --- systems and services: one slot per type ---
    // Input, Renderer, EventSystem, GuiLayer, Tweens, Animators, PhysicsWorld and RenderAssets are
    // reached this way, never by searching: each fills its type's slot when it registers.
    // The one of type T registered with this World, or null.
    template <class T> T* Get() const { return systems_.Get<T>(); }
    // Fills T's slot and runs `system` at every frame stage, in the order systems were added.
    // Throws std::logic_error when another system already holds T's slot.
    template <class T>
    requires std::is_base_of_v<System, T>
    void AddSystem(T& system) {
        if (systems_.Find(system)) return;
        Provide(system);
        systems_.Add(system, detail::SystemSlots::SlotOf<T>(), static_cast<void*>(&system));
    }
    // Stops running `system` and empties its slot.
    void RemoveSystem(System& system);
    // Get<T>(), or else a T the World makes from `args`, registers and frees after its objects.
    template <class T, class... Args> T& OwnedSystem(Args&&... args) {
        if (T* existing = Get<T>()) return *existing;
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.Own(std::move(owned));
        AddSystem(ref);
        return ref;
    }
    // Fills T's slot with something that is not a system (RenderAssets); Withdraw empties it again.
    // Throws std::logic_error when another one already holds the slot.
    template <class T> void Provide(T& service) {
        systems_.Fill(detail::SystemSlots::SlotOf<T>(), static_cast<void*>(&service), typeid(T).name());
    }
    template <class T> void Withdraw(T& service) {
        systems_.Clear(detail::SystemSlots::SlotOf<T>(), static_cast<void*>(&service));
    }

    // Calls OnImmediateGui of every active component; the GUI system drives it.
    void RunImmediateGuiPass();

    size_t ObjectCount() const;
    size_t ComponentCount() const;

private:
    friend class Component;
    friend class SceneObject;
    friend class Transform;

    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };
    using Member = detail::TypeIndex::Member;
    using TypeList = detail::TypeIndex::TypeList;

    template <class T> const TypeList& Matching() const {
        return index_.Matching(detail::TypeIndex::SearchSlotOf<T>(), &detail::TypeIndex::IsA<T>, store_.components());
    }
    // Until a type is searched there are no lists to keep, and no per-type lookup is needed.
    void Listed(Component& component) {
        if (!index_.Empty()) index_.Listed(component);
    }
    void Unlisted(Component& component) {
        if (!index_.Empty()) index_.Unlisted(component);
    }
    void SetActiveInHierarchy(SceneObject& object, bool active);
    void MarkDestroying(Component& component);
    void Register(Component& component);
    void Unregister(Component& component);
    void RefreshObject(SceneObject& object);
    void UpdateActiveFlags(SceneObject& object);
    void RunActivation(SceneObject& object);
    void RefreshComponent(Component& component);
    void UpdateRunMask(Component& component);
    void SetSceneRecursive(SceneObject& object, Scene* scene);
    void RemoveObjectTree(SceneObject& root);
    void RemoveComponent(Component& component);
    void Retire(SceneObject& object);
    void NotifyRemoved(Object& object);
    // `map` pairs every copied object with its copy; `copies` only the components whose fields follow.
    SceneObject& CloneTree(const SceneObject& src, Scene& scene, Transform* parent,
                           std::vector<std::pair<Object*, Object*>>& map,
                           std::vector<std::pair<Component*, Component*>>& copies);

    template <class Fn> void Call(Component& c, const char* callback, Fn&& fn);
    void RunFirstFrames();
    template <void (Component::*Callback)(), uint8_t Bit> void CallAll(const char* callbackName);

    void StartRoutine(Component& owner, std::string name, Routine routine);
    void StopRoutines(Component& owner, std::string_view name, bool all) { routines_.Stop(owner, name, all); }
    bool HasRoutine(const Component& owner, std::string_view name) const { return routines_.Has(owner, name); }

    void RunStage(FrameStage stage) { systems_.RunStage(stage); }
    void EndOfFrame();
    void ProcessPendingDestroys();
    void Compact();

    Clock clock_;
    uint64_t layerChanges_ = 0;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* keptScene_ = nullptr;
    Scene* limbo_ = nullptr; // objects under construction
    detail::ObjectStore store_;
    detail::TypeIndex index_;
    std::vector<Ref<Component>> firstFrameQueue_;
    detail::RoutineScheduler routines_;
    std::vector<PendingDestroy> pendingDestroys_;
    detail::SystemSlots systems_;
    std::vector<std::string> buildScenes_;
    SceneSource sceneSource_;
    std::function<void(const SceneObject&)> beforeCopy_;
    std::optional<std::pair<std::string, int32_t>> pendingLoad_;
    int32_t nextSceneHandle_ = 1;
    World* previous_ = nullptr;
};

// --- free functions on the current world ---
inline SceneObject& CreateObject(std::string name) { return World::Current().CreateObject(std::move(name)); }
inline SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
inline SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent, position, rotation);
}
inline void Destroy(Object& target, float delay = 0) { World::Current().Destroy(target, delay); }
template <class T> void Destroy(const Ref<T>& target, float delay = 0) {
    if (target) World::Current().Destroy(*target, delay);
}
inline void DestroyNow(Object& target) { World::Current().DestroyNow(target); }
template <class T> Ref<T> FindFirst() { return World::Current().FindFirst<T>(); }
template <class T> std::vector<Ref<T>> FindAll() { return World::Current().FindAll<T>(); }
inline std::vector<Ref<SceneObject>> FindAllWithTag(std::string_view tag) {
    return World::Current().FindAllWithTag(tag);
}
inline void LoadScene(int32_t buildIndex) { World::Current().LoadScene(buildIndex); }
inline void KeepAcrossLoads(SceneObject& object) { World::Current().KeepAcrossLoads(object); }

} // namespace Engine
