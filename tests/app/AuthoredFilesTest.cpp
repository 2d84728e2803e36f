// Every scene and template the game ships loads in this executable, which links its libraries
// plainly: each component type a file names must come from its library's registration function.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/assets/AssetPaths.h"
#include "platform/reflect/ComponentRegistry.h"
#include "tests/common/ScratchDir.h"
#include "tests/common/TestComponents.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(AssetPaths::Resolve(folder))) {
        if (e.path().extension() == ".json") files.push_back(folder + "/" + e.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(AuthoredFiles, EverySceneAndTemplateFindsItsComponents) {
    // The test main registered everything already; a second round changes nothing.
    const std::vector<const ComponentInfo*> before = ComponentRegistry::All();
    RegisterTestComponents();
    EXPECT_EQ(ComponentRegistry::All(), before);

    const ScratchDir dataDir{"woodline-authored"};
    AppSettings settings;
    settings.dataDir = dataDir.String();
    {
        Application app(settings);
        const std::vector<std::string> scenes = FilesIn("scenes");
        const std::vector<std::string> templates = FilesIn("templates");
        ASSERT_FALSE(scenes.empty());
        ASSERT_FALSE(templates.empty());
        for (const std::string& path : scenes) {
            // Loaded into a scene that never runs, so only the file and its types are tested.
            Scene& staging = app.world().CreateUnloadedScene("Staging");
            try {
                app.loader().LoadInto(path, staging);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_FALSE(app.world().RootObjects(staging).empty()) << path;
            app.world().RemoveScene(staging);
        }
        for (const std::string& path : templates) {
            try {
                app.loader().Template(path);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

} // namespace
