// Boots the engine for one run: the World, the scene loader, the build's
// scene list, the shared random seed and the data folder; then loads build
// index 0. Depends on platform/core, platform/assets and platform/services.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"

namespace Engine {

struct AppSettings {
    std::optional<uint64_t> seed;
    std::string dataDir;                            // empty: the default app data folder
    std::string firstScene = "scenes/main.scene.json"; // build index 0
};

class Application {
public:
    explicit Application(const AppSettings& settings);
    ~Application();

    // Loads build index 0; false (with the error logged) when the file is refused.
    bool Start();
    World& world() { return *world_; }
    SceneLoader& loader() { return *loader_; }

private:
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneLoader> loader_;
};

} // namespace Engine
