// Reads scene and template files (JSON) into unloaded scenes, validating all
// of a file before anything of it reaches a loaded scene; caches templates.
// Depends on platform/core, the reflection types and nlohmann-json.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/World.h"

namespace Engine {

class SceneLoader {
public:
    // Resolves {"asset": path} references to meshes, materials, textures...; returns null if it does not know the path.
    using AssetResolver = std::function<Object*(const std::string& path, const std::type_info& targetType)>;

    explicit SceneLoader(World& world);
    ~SceneLoader();

    // Makes this loader the world's scene source, so LoadScene reads files through it.
    void Attach();
    // Adds the objects of a scene file (path under the assets folder) to `staging`; throws AssetError.
    void LoadInto(const std::string& path, Scene& staging);
    // Reads a scene file as LoadInto does, into a scene it removes again; throws AssetError. The templates
    // it reads stay cached, as after a load.
    void Validate(const std::string& path);
    // The root of a template file, kept in a scene that is never loaded; throws AssetError.
    SceneObject& Template(const std::string& path);
    void AddAssetResolver(AssetResolver resolver);

private:
    class FileReader;
    World& world_;
    Scene* templateScene_;
    std::map<std::string, Ref<SceneObject>> templates_;
    std::vector<std::string> loading_; // template files being read, to catch cycles
    std::vector<AssetResolver> resolvers_;
};

} // namespace Engine
