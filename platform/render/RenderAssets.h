// The meshes, materials and textures of one World, loaded once per path and owned here: PNG textures,
// material files, primitives, and textures and meshes made by generators; Install() lets scene files name
// them as {"asset": path}. Per world (world.Get<RenderAssets>() or Of(world)); the generator tables are per process.
// Depends on platform/core, platform/assets (SceneLoader, AssetPaths, AssetError) and nlohmann-json.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/assets/SceneLoader.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace Engine {

class RenderAssets final : public Component {
public:
    using TextureGenerator = std::function<std::unique_ptr<Texture2D>()>;
    using MeshGenerator = std::function<std::unique_ptr<Mesh>()>;

    // Lets files name a texture made in code, as "generated/NAME" by custom; each world calls the
    // generator once, on the first load of `path`. Registering a path again replaces its generator.
    // The content that owns the generator registers it at start-up, before the first scene load.
    static void RegisterTextureGenerator(const std::string& path, TextureGenerator generator);
    // The same for a mesh made in code ("generated/NAME"): each world calls it once, on the first load.
    // A path names either a mesh or a texture generator; registering one kind removes the other.
    static void RegisterMeshGenerator(const std::string& path, MeshGenerator generator);

    ~RenderAssets() override;
    // The world's assets (made on a hidden object of its kept scene, so they go with the World),
    // registered as a resolver of `loader`.
    static RenderAssets& Install(World& world, SceneLoader& loader);
    // world.Get<RenderAssets>(), made on first use.
    static RenderAssets& Of(World& world);

    // Paths under the assets folder; each throws AssetError naming the file when it cannot be used.
    // "textures/x.png" or the path of a registered generator.
    Ref<Texture2D> LoadTexture(const std::string& path);
    // "materials/x.material.json".
    Ref<Material> LoadMaterial(const std::string& path);
    // "primitives/cube" (sphere, cylinder, plane, quad, capsule) or the path of a registered mesh generator.
    Ref<Mesh> LoadMesh(const std::string& path);
    // What a resolver answers for `path`: null when the path is not ours or the type does not fit.
    Object* Resolve(const std::string& path, const std::type_info& type);

    // Takes ownership of an asset made in code, so it lives as long as the world's assets.
    template <class T> T& Keep(std::unique_ptr<T> asset) {
        T& ref = *asset;
        owned_.push_back(std::move(asset));
        return ref;
    }

private:
    std::map<std::string, std::unique_ptr<Texture2D>> textures_;
    std::map<std::string, std::unique_ptr<Material>> materials_;
    std::map<std::string, std::unique_ptr<Mesh>> meshes_;
    std::vector<std::unique_ptr<Object>> owned_;
    World* world_ = nullptr; // whose slot holds these assets
};

} // namespace Engine
