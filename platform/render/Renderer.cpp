#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshShape.h"
#include "platform/render/NullBackend.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace Engine {
namespace {

// These ids are looked up once, during static initialisation, so PropertyToID has to work that
// early.
const int32_t TexId = Shader::PropertyToID("_MainTex");
const int32_t StId = Shader::PropertyToID("_MainTex_ST");
const int32_t MetalId = Shader::PropertyToID("_Metallic");
const int32_t GlossId = Shader::PropertyToID("_Glossiness");
const int32_t EmissionId = Shader::PropertyToID("_EmissionColor");

// Null draws the default: lit, white, untextured, half glossy.
RenderFrame::Surface SurfaceOf(const Material* m) {
    if (!m) return {ShaderKind::Lit, nullptr, {1, 1, 0, 0}, 0, 0.5f, Color::Black()};
    const bool lit = m->shader().kind() == ShaderKind::Lit;
    RenderFrame::Surface s{lit ? ShaderKind::Lit : ShaderKind::Unlit,
                           m->GetTexture(TexId).Get(),
                           m->GetVector(StId),
                           0,
                           0,
                           Color::Black()};
    if (lit) {
        s.metallic = std::clamp(m->GetFloat(MetalId), 0.0f, 1.0f);
        s.glossiness = std::clamp(m->GetFloat(GlossId), 0.0f, 1.0f);
        s.emission = m->GetColor(EmissionId);
        s.emission.a = 1;
    }
    return s;
}

// Equal surfaces must give equal hashes. Fields left out, such as emission.a, can at worst cause
// collisions, which BuildFrame settles by comparing whole surfaces.
size_t HashOf(const RenderFrame::Surface& s) {
    size_t h = std::hash<const void*>()(s.texture) ^ (static_cast<size_t>(s.kind) << 1);
    for (float v : {s.mainTexST.x, s.mainTexST.y, s.mainTexST.z, s.mainTexST.w, s.metallic, s.glossiness, s.emission.r,
                    s.emission.g, s.emission.b}) {
        h = h * 1000003u ^ std::hash<float>()(v);
    }
    return h;
}

// Draws that would use the same program group together: lit or unlit, textured or not, metallic or not.
int32_t ProgramGroup(const RenderFrame::Surface& s) {
    const int32_t textured = s.texture ? 1 : 0;
    // Lit gives 0 to 3 and unlit 4 or 5: a textured, metallic lit surface is 1 * 2 + 1 = 3, and a
    // textured unlit one is 4 + 1 = 5.
    return s.kind == ShaderKind::Lit ? textured * 2 + (s.metallic > 0 ? 1 : 0) : 4 + textured;
}
// Must stay one above the highest value ProgramGroup returns, since it sizes the array indexed by
// that value.
constexpr size_t ProgramGroups = 6;

// The six planes of the view volume (normal inwards in xyz, offset in w), from the rows of the
// combined matrix; a box lies outside when all its corners are behind one plane.
struct ViewVolume {
    glm::vec4 planes[6];
    explicit ViewVolume(const glm::mat4& viewProj) {
        // glm stores matrices by column, so after transposing, t[i] is row i of the combined
        // matrix.
        const glm::mat4 t = glm::transpose(viewProj);
        for (int i = 0; i < 3; ++i) {
            // A visible point has -w <= x <= w in clip space, which gives the two planes w + x >=
            // 0 and w - x >= 0; y and z work the same way.
            planes[2 * i] = t[3] + t[i];
            planes[2 * i + 1] = t[3] - t[i];
        }
    }
    bool Sees(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            // Tests just the corner farthest along the plane's normal: for a normal of (1, 0, -1)
            // that is max.x, max.y, min.z. If this corner is behind the plane, so are the other
            // seven. The planes are not normalised, which is enough because the sign alone
            // matters. A box outside the volume but not wholly behind any one plane still counts
            // as seen.
            const Vector3 far(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
            if (glm::dot(Vector3(p), far) + p.w < 0) return false;
        }
        return true;
    }
};

} // namespace

// A caster at least this wide is worth the few more triangles that leave its blob's hidden middle out.
constexpr float MinHoleSize = 0.5f;

bool Renderer::CoversItsFootprint(const RenderFrame& f, int32_t object, const Mesh& mesh, Scratch& scratch) {
    // Turned only by quarter turns about the vertical, if at all: its bounds are the placed box.
    const glm::mat4& m = f.objects[static_cast<size_t>(object)].model;
    const Vector3 x(m[0]), y(m[1]), z(m[2]);
    auto off = [](float v, const Vector3& axis) { return std::abs(v) > 1e-5f * glm::length(axis); };
    if (off(x.y, x) || off(z.y, z) || off(y.x, y) || off(y.z, y)) return false;
    const bool square = !off(x.z, x) && !off(z.x, z), quarter = !off(x.x, x) && !off(z.z, z);
    if (!square && !quarter) return false;
    auto [known, fresh] = scratch.boxes.try_emplace(mesh.InstanceId());
    if (fresh || known->second.first != mesh.version())
        known->second = {mesh.version(), MeshShape::IsOwnBoundsBox(mesh)};
    return known->second.second;
}

Renderer::Renderer(World& world) : world_(world), backend_(std::make_unique<NullBackend>()) { world_.AddSystem(*this); }

Renderer::~Renderer() { world_.RemoveSystem(*this); }

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void Renderer::SetSceneScale(float scale, int64_t pixelBudget) {
    if (!(scale > 0 && scale <= 1)) {
        throw std::out_of_range("Renderer::SetSceneScale: scale " + std::to_string(scale) + " is outside (0, 1]");
    }
    if (pixelBudget < 0) {
        throw std::out_of_range("Renderer::SetSceneScale: pixel budget " + std::to_string(pixelBudget) +
                                " is negative");
    }
    sceneScale_ = scale;
    scenePixelBudget_ = pixelBudget;
}

std::pair<int32_t, int32_t> Renderer::SceneSize(int32_t width, int32_t height) const {
    double scale = sceneScale_;
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (scenePixelBudget_ > 0 && pixels * scale * scale > static_cast<double>(scenePixelBudget_))
        scale = std::sqrt(static_cast<double>(scenePixelBudget_) / pixels);
    if (scale >= 1) return {width, height};
    auto side = [&](int32_t n) { return std::max(1, static_cast<int32_t>(std::lround(n * scale))); };
    return {side(width), side(height)};
}

void Renderer::Run(FrameStage stage) {
    if (stage != FrameStage::Render) return;
    // Simulated before drawing, so the frame shows particles at the current time, and also when
    // the backend draws no frames.
    SimulateParticles(static_cast<float>(world_.clock().deltaTime));
    Render();
}

void Renderer::SimulateParticles(float deltaTime) {
    for (auto& p : world_.FindAll<ParticleSystem>()) {
        if (p->enabled()) p->Simulate(deltaTime);
    }
}

void Renderer::SendTextures() { Texture2D::SendApplied(*backend_); }

void Renderer::Render() {
    SendTextures();
    if (!backend_->DrawsFrames()) return;
    BuildFrame(frame_, scratch_);
    lastDrawCount_ = frame_.objects.size() + frame_.sprites.size() + frame_.particles.size();
    backend_->Draw(frame_);
}

std::vector<uint8_t> Renderer::ReadPixels() {
    return backend_->ReadPixels(std::max(Input::screenWidth(), 1), std::max(Input::screenHeight(), 1));
}

// Builds into a frame and scratch space of its own, leaving those of the running renderer
// untouched.
RenderFrame Renderer::BuildFrame() const {
    RenderFrame f;
    Scratch scratch;
    BuildFrame(f, scratch);
    return f;
}

void Renderer::BuildFrame(RenderFrame& f, Scratch& scratch) const {
    f.Clear();
    f.width = Input::screenWidth() > 0 ? Input::screenWidth() : 540;
    f.height = Input::screenHeight() > 0 ? Input::screenHeight() : 960;
    std::tie(f.sceneWidth, f.sceneHeight) = SceneSize(f.width, f.height);
    Ref<Camera> camera;
    for (auto& c : world_.FindAll<Camera>()) {
        if (c->enabled() && c->isMain) {
            camera = c;
            break;
        }
    }
    if (!camera) {
        f.clearColor = Color::Black();
        return;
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

    // Equal surfaces share one index, whichever material (or material instance) they come from.
    scratch.surfaceOf.clear();
    scratch.surfacesByHash.clear();
    auto surfaceIndex = [&](const Material* m) {
        auto known = scratch.surfaceOf.find(m);
        if (known != scratch.surfaceOf.end()) return known->second;
        const RenderFrame::Surface s = SurfaceOf(m);
        std::vector<int32_t>& same = scratch.surfacesByHash[HashOf(s)];
        int32_t index = -1;
        for (int32_t i : same) {
            if (f.surfaces[static_cast<size_t>(i)] == s) index = i;
        }
        if (index < 0) {
            index = static_cast<int32_t>(f.surfaces.size());
            f.surfaces.push_back(s);
            same.push_back(index);
        }
        scratch.surfaceOf.emplace(m, index);
        return index;
    };

    scratch.grid.Clear();
    scratch.casters.clear();
    const ViewVolume view(f.projection * f.view);
    for (auto& r : world_.FindAll<Renderable>()) {
        if (!r->enabled()) continue;
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        const int32_t object = static_cast<int32_t>(f.objects.size());
        f.objects.push_back({model, glm::transpose(glm::inverse(glm::mat3(model)))});
        const Bounds b = mesh->bounds().Transformed(model);
        const float depth = depthOf(b.center());
        const auto& materials = r->sharedMaterials;
        // Out of view it still casts and receives its blob (a shadow can reach into the view),
        // but llvmpipe is spared transforming and clipping its triangles.
        for (int32_t s = 0; view.Sees(b) && s < mesh->subMeshCount(); ++s) {
            if (mesh->GetTriangles(s).empty()) continue;
            const Material* m = static_cast<size_t>(s) < materials.size() ? materials[static_cast<size_t>(s)].Get()
                                : materials.empty()                       ? nullptr
                                                                          : materials.back().Get();
            RenderFrame::MeshDraw d{mesh, s, object, surfaceIndex(m), m ? m->color() : Color::White(), depth};
            (m && m->IsTransparent() ? f.transparent : f.opaque).push_back(d);
        }
        if (r->castShadows) scratch.casters.push_back({object, b, mesh});
        if (r->receiveShadows) scratch.grid.Add(b, object);
    }

    // Program groups and surfaces come nearest first, so what is in front tends to be drawn first.
    constexpr float Far = std::numeric_limits<float>::infinity();
    scratch.surfaceNearest.assign(f.surfaces.size(), Far);
    scratch.programNearest.assign(ProgramGroups, Far);
    for (const auto& d : f.opaque) {
        float& n = scratch.surfaceNearest[static_cast<size_t>(d.surface)];
        n = std::min(n, d.viewDepth);
    }
    for (size_t s = 0; s < f.surfaces.size(); ++s) {
        float& n = scratch.programNearest[static_cast<size_t>(ProgramGroup(f.surfaces[s]))];
        n = std::min(n, scratch.surfaceNearest[s]);
    }
    // Surfaces are few: rank them once, so comparing two draws is a few integer tests.
    scratch.surfaceOrder.resize(f.surfaces.size());
    for (size_t s = 0; s < f.surfaces.size(); ++s)
        scratch.surfaceOrder[s] = static_cast<int32_t>(s);
    std::sort(scratch.surfaceOrder.begin(), scratch.surfaceOrder.end(), [&](int32_t a, int32_t b) {
        const auto pa = static_cast<size_t>(ProgramGroup(f.surfaces[static_cast<size_t>(a)]));
        const auto pb = static_cast<size_t>(ProgramGroup(f.surfaces[static_cast<size_t>(b)]));
        if (pa != pb) {
            const float na = scratch.programNearest[pa], nb = scratch.programNearest[pb];
            return na != nb ? na < nb : pa < pb;
        }
        const float na = scratch.surfaceNearest[static_cast<size_t>(a)];
        const float nb = scratch.surfaceNearest[static_cast<size_t>(b)];
        return na != nb ? na < nb : a < b;
    });
    scratch.surfaceRank.resize(f.surfaces.size());
    for (size_t i = 0; i < scratch.surfaceOrder.size(); ++i)
        scratch.surfaceRank[static_cast<size_t>(scratch.surfaceOrder[i])] = static_cast<int32_t>(i);
    for (auto& d : f.opaque) {
        d.rank = scratch.surfaceRank[static_cast<size_t>(d.surface)];
        d.meshId = d.mesh->InstanceId();
    }
    std::sort(f.opaque.begin(), f.opaque.end(), [](const RenderFrame::MeshDraw& a, const RenderFrame::MeshDraw& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.meshId != b.meshId) return a.meshId < b.meshId;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        if (a.viewDepth != b.viewDepth) return a.viewDepth < b.viewDepth;
        return a.object < b.object;
    });
    std::stable_sort(f.transparent.begin(), f.transparent.end(),
                     [](const auto& a, const auto& b) { return a.viewDepth > b.viewDepth; });

    if (!scratch.casters.empty()) scratch.grid.Build();
    for (const Scratch::Caster& caster : scratch.casters) {
        const int32_t object = caster.object;
        const Bounds& b = caster.bounds;
        auto ground = scratch.grid.GroundBelow(b, object);
        if (!ground) continue;
        const Vector3 size = b.size();
        const float height = b.min.y - *ground;
        const float strength = std::clamp(1.0f - height / (2.0f + 2.0f * std::max(size.x, size.z)), 0.0f, 1.0f);
        if (strength <= 0) continue;
        // Wide enough that a grounded caster shows a rim of shade around its foot, not only under it.
        const float spread = 2.0f + 0.3f * std::max(height, 0.0f);
        RenderFrame::Blob blob{
            {b.center().x, *ground + 0.005f, b.center().z}, {size.x * spread, size.z * spread}, strength};
        // A wide box over its ground hides most of its blob from the camera: on a software rasteriser
        // the hidden pixels (a belt's, most of the screen) still cost their depth tests.
        const float above = f.cameraPosition.y - *ground, gap = std::max(height, 0.0f);
        if (above > 2 * gap && std::min(size.x, size.z) >= MinHoleSize &&
            CoversItsFootprint(f, object, *caster.mesh, scratch)) {
            // A ground point is hidden when its sight line is over the footprint at the box's bottom.
            const float s = gap / above;
            auto hidden = [&](float lo, float hi, float camera, float centre, float half) {
                const float from = std::max(lo, (lo - camera * s) / (1 - s));
                const float to = std::min(hi, (hi - camera * s) / (1 - s));
                return std::pair{(from - centre) / half, (to - centre) / half};
            };
            const auto [u0, u1] = hidden(b.min.x, b.max.x, f.cameraPosition.x, blob.center.x, blob.size.x * 0.5f);
            const auto [v0, v1] = hidden(b.min.z, b.max.z, f.cameraPosition.z, blob.center.z, blob.size.y * 0.5f);
            if (u0 < u1 && v0 < v1) {
                blob.holeMin = {u0, v0};
                blob.holeMax = {u1, v1};
            }
        }
        f.blobs.push_back(blob);
    }
    for (auto& s : world_.FindAll<SpriteRenderer>()) {
        if (!s->enabled() || !s->sprite) continue;
        const Vector2 size = s->size();
        const glm::mat4 model =
            s->transform().localToWorldMatrix() *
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
}

} // namespace Engine
