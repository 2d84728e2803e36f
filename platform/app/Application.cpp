#include "platform/app/Application.h"

#include "platform/core/Random.h"
#include "platform/services/AppPaths.h"
#include "platform/services/KeyValueStore.h"

namespace Engine {

Application::Application(const AppSettings& settings) {
    AppPaths::SetDataDirOverride(settings.dataDir);
    KeyValueStore::Close(); // reopened lazily in the chosen data folder
    if (settings.seed) Random::InitState(*settings.seed);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<SceneLoader>(*world_);
    loader_->Attach();
    world_->SetBuildScenes({settings.firstScene});
}

Application::~Application() {
    loader_.reset();
    world_.reset();
    KeyValueStore::Close();
}

bool Application::Start() { return world_->LoadSceneNow(world_->BuildScenes().front(), 0); }

} // namespace Engine
