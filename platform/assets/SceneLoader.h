// Reads scene and template files (JSON) into unloaded scenes, validating all
// of a file before anything of it reaches a loaded scene; caches templates, and builds those that
// deferred fields name at their first copy. Depends on platform/core, the reflection types and nlohmann-json.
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
    // Reads a scene file as LoadInto does, into a scene it removes again, and builds every template whose
    // build was deferred; throws AssetError. The templates it reads stay cached, as after a load.
    void Validate(const std::string& path);
    // The root of a template file, kept in a scene that is never loaded; throws AssetError.
    SceneObject& Template(const std::string& path);
    // The root of a template file as a field marked with DeferredTemplateAttribute gets it: the file is read
    // and its root object made now, with its components but no fields, and the rest is built before the first
    // copy of the root (or when Template or Validate asks). Throws AssetError for a file that cannot be read
    // as JSON; a fault inside it is thrown by the copy that finishes it, and the root is then destroyed.
    SceneObject& DeferredTemplate(const std::string& path);
    void AddAssetResolver(AssetResolver resolver);

private:
    class FileReader;
    // A template with only its root built, in a scene of its own until it is finished.
    struct Unfinished {
        std::unique_ptr<FileReader> reader;
        Scene* staging;
        const SceneObject* root;
    };
    void Finish(const std::string& path);
    void FinishAll();

    World& world_;
    Scene* templateScene_;
    std::map<std::string, Ref<SceneObject>> templates_;
    std::map<std::string, Unfinished> unfinished_;
    bool hooked_ = false;              // the world calls Finish before copies
    std::vector<std::string> loading_; // template files being read, to catch cycles
    std::vector<AssetResolver> resolvers_;
};

} // namespace Engine
