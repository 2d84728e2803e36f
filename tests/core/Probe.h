// A component that records every callback it receives, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

namespace Engine::Testing {

// A static inside an inline function is one object for the whole test executable, so every source
// file that includes this header writes to the same log. It keeps growing until a test clears it.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

class Probe : public Component {
public:
    std::string label = "probe";
    Ref<SceneObject> target;
    Ref<Probe> peer;
    std::vector<Ref<Probe>> peers;
    int32_t count = 0;
    bool throwOnFrame = false;

    // InstantiateTest expects these values in the copy, including the refs inside the peers
    // vector.
    void Reflect(Fields& f) override {
        f("label", label);
        f("target", target);
        f("peer", peer);
        f("peers", peers);
        f("count", count);
        f("throwOnFrame", throwOnFrame);
    }
    // The label is read at the time of the call, so renaming a probe changes only its later
    // entries.
    void Note(const char* what) { Events().push_back(label + "." + what); }
    void OnCreate() override { Note("OnCreate"); }
    void OnActivate() override { Note("OnActivate"); }
    void OnFirstFrame() override { Note("OnFirstFrame"); }
    void OnFrame() override {
        // Logged before the throw, so a failing frame still leaves its entry.
        Note("OnFrame");
        if (throwOnFrame) throw std::runtime_error("boom");
    }
    void OnPhysicsStep() override { Note("OnPhysicsStep"); }
    void OnLateFrame() override { Note("OnLateFrame"); }
    void OnDeactivate() override { Note("OnDeactivate"); }
    void OnDestroyed() override { Note("OnDestroyed"); }
};

} // namespace Engine::Testing
