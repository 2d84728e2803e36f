// libFuzzer target: untrusted scene files through the scene loader, with every component type of
// the game registered and the authored templates and materials at hand. A refused file must be
// refused with an AssetError; anything else escaping the loader is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/woodline/WoodlineComponents.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct Harness {
    fs::path root;
    std::unique_ptr<Engine::Application> app;
};

Harness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterWoodlineComponents();
    Engine::Log::SetPrintLevel(Engine::LogLevel::Error);

    // An assets folder of its own: the authored folders linked in, and a folder for the input.
    harness = new Harness;
    const fs::path authored = Engine::AssetPaths::Root();
    harness->root = fs::temp_directory_path() / ("woodline-scene-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(harness->root / "fuzz");
    for (const char* folder : {"scenes", "templates", "materials"}) {
        fs::create_directory_symlink(authored / folder, harness->root / folder);
    }
    Engine::AssetPaths::SetRoot(harness->root);
    Engine::AppSettings settings;
    settings.dataDir = (harness->root / "data").string();
    harness->app = std::make_unique<Engine::Application>(settings);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(harness->root, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(harness->root / "fuzz" / "input.scene.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::World& world = harness->app->world();
    Engine::Scene& staging = world.CreateUnloadedScene("Fuzz");
    try {
        harness->app->loader().LoadInto("fuzz/input.scene.json", staging);
    } catch (const Engine::AssetError&) {
    }
    world.RemoveScene(staging);
    Engine::Log::Clear();
    return 0;
}
