// A representative scene frame against a clear-only frame at two portrait sizes, Apply of a
// half-painted texture against uploading it whole, and paint strokes on a mipmapped texture
// against a memset of the band. GL (Mesa offscreen) when a context can be made, else the null
// backend; the program says which.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/common/RatioReporter.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

bool glAvailable = false;

// A world with a camera, a light, and a renderer on the best backend at the given size.
struct Stage {
    Stage(int32_t width, int32_t height) : input(world), renderer(world) {
        input.SetScreenSize(width, height);
        if (glAvailable) {
            context = GlContext::Create(width, height);
            if (context) renderer.SetBackend(std::make_unique<GlBackend>());
        }
        auto& cam = world.CreateObject("Camera").AddComponent<Camera>();
        cam.transform().SetPosition({0, 3, -6});
        cam.transform().SetEulerAngles({30, 0, 0});
        world.CreateObject("Light").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});
    }
    ~Stage() {
        // GL names go before their context.
        renderer.SetBackend(nullptr);
        keep.clear();
        meshes.clear();
    }
    void Add(std::unique_ptr<Mesh> mesh, Material& m, const Vector3& at, const Vector3& scale) {
        auto& o = world.CreateObject(mesh->name());
        o.transform().SetPosition(at);
        o.transform().SetLocalScale(scale);
        o.AddComponent<MeshFilter>().mesh = mesh.get();
        o.AddComponent<MeshRenderer>().SetSharedMaterial(&m);
        meshes.push_back(std::move(mesh));
    }
    void Frame() {
        world.RunFrame(1.0 / 60);
        if (context) renderer.ReadPixels(); // waits for the frame, as a screenshot would
    }

    std::unique_ptr<GlContext> context;
    World world;
    Input input;
    Renderer renderer;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Object>> keep;
};

void BM_ClearOnlyFrame(benchmark::State& state) {
    Stage s(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) s.Frame();
}
BENCHMARK(BM_ClearOnlyFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneFrame(benchmark::State& state) {
    Stage s(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    // A workpiece-sized texture with rows of two tones; sampling costs the same whatever the pattern.
    auto wood = std::make_unique<Texture2D>(512, 512, Color{0.76f, 0.58f, 0.38f, 1}, "Planks");
    for (int32_t row = 0; row < 512; row += 16) wood->FillRows(row, 8, Color{0.62f, 0.46f, 0.30f, 1});
    wood->Apply();
    auto woodMat = std::make_unique<Material>(Shader::Lit(), "Oak");
    woodMat->SetMainTexture(wood.get());
    auto floorMat = std::make_unique<Material>(Shader::Lit(), "Floor");
    floorMat->SetColor({0.95f, 0.92f, 0.86f, 1});
    auto metal = std::make_unique<Material>(Shader::Lit(), "Steel");
    metal->SetColor({0.7f, 0.7f, 0.72f, 1});
    metal->SetFloat("_Metallic", 1);
    metal->SetFloat("_Glossiness", 0.85f);
    s.Add(MeshPrimitives::Plane(), *floorMat, {0, 0, 4}, {1, 1, 1});
    s.Add(MeshPrimitives::Cube(), *woodMat, {-0.8f, 0.5f, 3}, {1, 1, 1});
    s.Add(MeshPrimitives::Sphere(), *metal, {0.9f, 0.6f, 3.5f}, {1.2f, 1.2f, 1.2f});
    auto& sparks = s.world.CreateObject("Sparks").AddComponent<ParticleSystem>();
    sparks.transform().SetPosition({0, 1, 3});
    sparks.transform().SetEulerAngles({-90, 0, 0});
    sparks.emissionRate = 200;
    sparks.gravityModifier = 0.5f;
    sparks.startColor = {1, 0.8f, 0.4f, 1};
    for (int i = 0; i < 120; ++i) s.Frame(); // particles reach a steady count
    s.keep.push_back(std::move(wood));
    s.keep.push_back(std::move(woodMat));
    s.keep.push_back(std::move(floorMat));
    s.keep.push_back(std::move(metal));
    for (auto _ : state) s.Frame();
    state.counters["particles"] = sparks.particleCount();
}
BENCHMARK(BM_SceneFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// Upload benchmarks share one small stage so the texture goes through the same backend.
void UploadBench(benchmark::State& state, bool half) {
    Stage s(64, 64);
    Texture2D t(1024, 1024, Color::White());
    t.Apply();
    int32_t frame = 0;
    for (auto _ : state) {
        const Color c = (++frame & 1) ? Color::Red() : Color::White();
        if (half) {
            t.FillRows(0, 512, c);
        } else {
            t.FillRows(0, 512, c);
            t.FillRows(512, 512, c); // the whole texture changed: every row goes up
        }
        t.Apply(false);
        if (s.context) s.renderer.ReadPixels(); // a readback forces the upload to finish
        benchmark::DoNotOptimize(t.LastUploadRowCount());
    }
    state.counters["rows"] = t.LastUploadRowCount();
}
void BM_ApplyHalfPainted(benchmark::State& state) { UploadBench(state, true); }
void BM_UploadWholeTexture(benchmark::State& state) { UploadBench(state, false); }
BENCHMARK(BM_ApplyHalfPainted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadWholeTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Paint strokes on a 1024 x 1024 texture with mipmaps, upload included. Every stroke asks for a half
// band, as a nozzle does; two nozzles of opposite sides take turns over the same `changed` rows, so
// that many rows really change colour per stroke: 0 repaints the band as it stands, 32 is about one
// physics step of a piece moving under a nozzle, 512 turns the whole half band over every time.
void BM_PaintHalfBandMipmapped(benchmark::State& state) {
    const auto changed = static_cast<int32_t>(state.range(0));
    Stage s(64, 64);
    Texture2D t(1024, 1024, Color::White());
    t.Apply(); // on GL the first upload builds the mip chain
    if (!t.HasMipChain()) t.BuildMipChain(); // the null backend: still pay for the CPU levels
    bool lower = true;
    for (auto _ : state) {
        if (lower) {
            t.FillRows(0, 512, Color::Red());
        } else {
            t.FillRows(512 - changed, 512 + changed, Color(0, 0, 1, 1));
        }
        lower = !lower;
        t.Apply(true);
        if (s.context) s.renderer.ReadPixels(); // a readback forces the upload to finish
    }
    state.counters["rows"] = t.LastUploadRowCount();
}
BENCHMARK(BM_PaintHalfBandMipmapped)->Arg(0)->Arg(32)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline of the strokes: the bytes of a half band set by memset.
void BM_MemsetHalfBand(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(1024) * 1024 * 4);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value, pixels.size() / 2);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetHalfBand)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    RegisterRenderComponents();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string why;
    {
        auto probe = GlContext::Create(16, 16, &why);
        glAvailable = probe != nullptr;
    }
    std::printf("render_bench backend: %s\n", glAvailable ? "GL (offscreen)" : ("null (no GL context: " + why + ")").c_str());
    return Bench::RunWithRatios(argc, argv,
                                {{"scene frame vs clear-only, 540x960", "BM_SceneFrame/540/960/real_time",
                                  "BM_ClearOnlyFrame/540/960/real_time", std::nullopt},
                                 {"scene frame vs clear-only, 1080x1920", "BM_SceneFrame/1080/1920/real_time",
                                  "BM_ClearOnlyFrame/1080/1920/real_time", std::nullopt},
                                 {"Apply of half the rows vs whole texture", "BM_ApplyHalfPainted/real_time",
                                  "BM_UploadWholeTexture/real_time", 0.75},
                                 {"paint stroke, 32 rows changing, mipmapped, vs memset of the half band",
                                  "BM_PaintHalfBandMipmapped/32/real_time", "BM_MemsetHalfBand/real_time", 2.0},
                                 {"paint stroke, nothing changing, mipmapped, vs memset of the half band",
                                  "BM_PaintHalfBandMipmapped/0/real_time", "BM_MemsetHalfBand/real_time", std::nullopt},
                                 {"paint stroke, the whole half band changing, mipmapped, vs memset of it",
                                  "BM_PaintHalfBandMipmapped/512/real_time", "BM_MemsetHalfBand/real_time",
                                  std::nullopt}});
}
