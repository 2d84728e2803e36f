// A scene: a named set of root objects. The loaded scene of a build index,
// the scene kept across loads, and unloaded scenes that stage files and hold templates.
// Depends on nothing of ours.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

class Scene {
public:
    Scene(int32_t handle, std::string name, bool loaded) : handle_(handle), name_(std::move(name)), loaded_(loaded) {}

    int32_t handle() const { return handle_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int32_t buildIndex() const { return buildIndex_; }
    // Objects of a scene that is not loaded get no callbacks and are never found.
    bool isLoaded() const { return loaded_; }

private:
    friend class World;
    int32_t handle_;
    std::string name_;
    std::string path_;
    int32_t buildIndex_ = -1;
    bool loaded_;
};

} // namespace Engine
