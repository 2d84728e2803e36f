#include "platform/render/Renderable.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Mesh.h"

namespace Engine {

void Renderable::Reflect(Fields& f) {
    f("sharedMaterials", sharedMaterials);
    f("castShadows", castShadows);
    f("receiveShadows", receiveShadows);
}

void Renderable::OnDestroyed() { instances_.clear(); }

Ref<Material> Renderable::sharedMaterial() const {
    return sharedMaterials.empty() ? Ref<Material>() : sharedMaterials[0];
}

void Renderable::SetSharedMaterial(Ref<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.emplace_back();
    sharedMaterials[0] = std::move(m);
}

Material& Renderable::InstanceAt(size_t index) {
    if (sharedMaterials.size() <= index) sharedMaterials.resize(index + 1);
    Material* current = sharedMaterials[index].Get();
    // A slot that already refers to one of our copies is returned as it is. A copy replaced
    // through SetSharedMaterial stays in instances_ until OnDestroyed.
    for (auto& own : instances_) {
        if (own.get() == current) return *own;
    }
    auto copy = current ? current->CreateInstance() : std::make_unique<Material>(Shader::Lit(), "Default (Instance)");
    Material& m = *copy;
    instances_.push_back(std::move(copy));
    sharedMaterials[index] = Ref<Material>(&m);
    return m;
}

Material& Renderable::material() { return InstanceAt(0); }

std::vector<Ref<Material>> Renderable::materials() {
    std::vector<Ref<Material>> out;
    for (size_t i = 0; i < std::max<size_t>(sharedMaterials.size(), 1); ++i)
        out.emplace_back(&InstanceAt(i));
    return out;
}

Bounds Renderable::worldBounds() {
    const Mesh* mesh = DrawnMesh();
    const Vector3 p = transform().position();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!mesh) return {p, p};
    return mesh->bounds().Transformed(transform().localToWorldMatrix());
}

} // namespace Engine
