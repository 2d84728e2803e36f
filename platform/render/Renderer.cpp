#include "platform/render/Renderer.h"

#include <algorithm>
#include <optional>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullBackend.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteRenderer.h"

namespace Engine {
namespace {

struct Receiver {
    const Renderable* renderer;
    Bounds bounds;
};

// The highest receiving top under the caster's centre, at or below its bottom.
std::optional<float> GroundBelow(const Renderable* caster, const Bounds& b, const std::vector<Receiver>& receivers) {
    std::optional<float> best;
    const Vector3 c = b.center();
    for (const Receiver& r : receivers) {
        if (r.renderer == caster) continue;
        if (c.x < r.bounds.min.x || c.x > r.bounds.max.x || c.z < r.bounds.min.z || c.z > r.bounds.max.z) continue;
        const float top = r.bounds.max.y;
        if (top > b.min.y + 0.05f) continue;
        if (!best || top > *best) best = top;
    }
    return best;
}
} // namespace

Renderer::Renderer(World& world) : world_(world), backend_(std::make_unique<NullBackend>()) {
    world_.AddSystem(*this);
}

Renderer::~Renderer() {
    world_.RemoveSystem(*this);
}

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void Renderer::Run(FrameStage stage) {
    if (stage != FrameStage::Render) return;
    SimulateParticles(static_cast<float>(world_.clock().deltaTime));
    Render();
}

void Renderer::SimulateParticles(float deltaTime) {
    for (auto& p : world_.FindAll<ParticleSystem>()) {
        if (p->enabled()) p->Simulate(deltaTime);
    }
}

void Renderer::Render() {
    if (!backend_->DrawsFrames()) return;
    RenderFrame frame = BuildFrame();
    lastDrawCount_ = frame.meshes.size() + frame.sprites.size() + frame.particles.size();
    backend_->Draw(frame);
}

std::vector<uint8_t> Renderer::ReadPixels() {
    return backend_->ReadPixels(std::max(Input::screenWidth(), 1), std::max(Input::screenHeight(), 1));
}

RenderFrame Renderer::BuildFrame() const {
    RenderFrame f;
    f.width = Input::screenWidth() > 0 ? Input::screenWidth() : 540;
    f.height = Input::screenHeight() > 0 ? Input::screenHeight() : 960;
    Ref<Camera> camera;
    for (auto& c : world_.FindAll<Camera>()) {
        if (c->enabled() && c->isMain) {
            camera = c;
            break;
        }
    }
    if (!camera) {
        f.clearColor = Color::Black();
        return f;
    }
    f.clearColor = camera->backgroundColor;
    f.view = camera->ViewMatrix();
    f.projection = camera->ProjectionMatrix();
    const Transform& ct = camera->transform();
    f.cameraPosition = ct.position();
    f.cameraRight = ct.right();
    f.cameraUp = ct.up();
    const Vector3 forward = ct.forward();
    auto depthOf = [&](const Vector3& p) { return glm::dot(p - f.cameraPosition, forward); };

    f.lightDirection = Light::DefaultDirection();
    f.lightColor = {0.85f, 0.81f, 0.73f, 1};
    f.ambientColor = {0.36f, 0.37f, 0.40f, 1};
    for (auto& l : world_.FindAll<Light>()) {
        if (!l->enabled()) continue;
        f.lightDirection = l->transform().forward();
        f.lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        f.ambientColor = l->ambientColor;
        break;
    }

    std::vector<std::pair<Renderable*, Bounds>> casters;
    std::vector<Receiver> receivers;
    for (auto& r : world_.FindAll<Renderable>()) {
        if (!r->enabled()) continue;
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        RenderFrame::MeshDraw d{mesh, {}, r->transform().localToWorldMatrix(), 0, false};
        for (int32_t s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* m = static_cast<size_t>(s) < r->sharedMaterials.size() ? r->sharedMaterials[s].Get()
                                : r->sharedMaterials.empty()                   ? nullptr
                                                                               : r->sharedMaterials.back().Get();
            d.materials.push_back(m);
            d.transparent = d.transparent || (m && m->IsTransparent());
        }
        const Bounds b = mesh->bounds().Transformed(d.model);
        d.viewDepth = depthOf(b.center());
        f.meshes.push_back(std::move(d));
        if (r->castShadows) casters.emplace_back(r.Get(), b);
        if (r->receiveShadows) receivers.push_back({r.Get(), b});
    }
    for (auto& [caster, b] : casters) {
        auto ground = GroundBelow(caster, b, receivers);
        if (!ground) continue;
        const Vector3 size = b.size();
        const float height = b.min.y - *ground;
        const float strength = std::clamp(1.0f - height / (2.0f + 2.0f * std::max(size.x, size.z)), 0.0f, 1.0f);
        if (strength <= 0) continue;
        const float spread = 1.25f + 0.3f * std::max(height, 0.0f);
        f.blobs.push_back({{b.center().x, *ground + 0.005f, b.center().z}, {size.x * spread, size.z * spread}, strength});
    }
    for (auto& s : world_.FindAll<SpriteRenderer>()) {
        if (!s->enabled() || !s->sprite) continue;
        const Vector2 size = s->size();
        const glm::mat4 model = s->transform().localToWorldMatrix() *
                                glm::scale(glm::mat4(1), Vector3(size.x * (s->flipX ? -1 : 1), size.y * (s->flipY ? -1 : 1), 1));
        f.sprites.push_back({s.Get(), model, depthOf(s->transform().position())});
    }
    std::stable_sort(f.sprites.begin(), f.sprites.end(), [](const auto& a, const auto& b) {
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
        return a.viewDepth > b.viewDepth;
    });
    for (auto& p : world_.FindAll<ParticleSystem>()) {
        if (p->enabled() && p->particleCount() > 0) f.particles.push_back(p.Get());
    }
    return f;
}

} // namespace Engine
