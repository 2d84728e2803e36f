// Frames against the floors of their own pixels: a small representative scene at two portrait
// sizes, the game's first level as the game loads it, and 2,000 chips with and without blob
// shadows; Apply of a half-painted texture against uploading it whole; and paint strokes on a
// mipmapped texture against their upload floors. The floors are the least any implementation pays
// for the same pixels and rows. GL (Mesa offscreen) when a context can be made, else the null
// backend; the program says which.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <time.h>

#include "bench/common/RatioReporter.h"
#include "bench/game/AllComponents.h"
#include "bench/render/FlatFillBackend.h"
#include "platform/app/Application.h"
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
#include "platform/render/Renderer.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

bool glAvailable = false;

// Frames per second over the timed loop, and the CPU time of every thread of the process per
// frame (the rasteriser's workers included), which a busy machine disturbs less than the wall clock.
class FrameRate {
public:
    explicit FrameRate(benchmark::State& state) : state_(state), start_(Clock::now()), cpuStart_(ProcessCpuSeconds()) {}
    ~FrameRate() {
        const double s = std::chrono::duration<double>(Clock::now() - start_).count();
        const double frames = static_cast<double>(state_.iterations());
        if (s > 0) state_.counters["fps"] = frames / s;
        if (frames > 0) state_.counters["all_threads_ms"] = (ProcessCpuSeconds() - cpuStart_) * 1000 / frames;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double ProcessCpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    benchmark::State& state_;
    Clock::time_point start_;
    double cpuStart_;
};

// How a frame benchmark times its frames. Live: the world's whole frame (update, gathering,
// drawing) on the GL backend. Draw: one frame gathered once, drawn again and again by the GL
// backend, so only the drawing is timed. FillFloor: that same gathered frame through the fill
// floor's backend, the least any renderer pays for these pixels.
enum class FrameMode : int32_t { Live, Draw, FillFloor };

std::unique_ptr<RenderBackend> MakeBackend(FrameMode mode) {
    if (mode == FrameMode::FillFloor) return std::make_unique<FlatFillBackend>();
    return std::make_unique<GlBackend>();
}

// The timed loop of a frame benchmark, once the world has run its first frames.
void TimeFrames(benchmark::State& state, World& world, Renderer& renderer, bool hasContext, FrameMode mode) {
    FrameRate rate(state);
    if (mode == FrameMode::Live) {
        for (auto _ : state) {
            world.RunFrame(1.0 / 60);
            if (hasContext) renderer.ReadPixels(); // waits for the frame, as a screenshot would
        }
        return;
    }
    const RenderFrame frame = renderer.BuildFrame();
    for (auto _ : state) {
        renderer.backend().Draw(frame);
        renderer.ReadPixels();
    }
}

bool NeedsGl(benchmark::State& state, FrameMode mode) {
    if (mode == FrameMode::Live || glAvailable) return false;
    state.SkipWithError("drawing a gathered frame needs GL");
    return true;
}

// A world with a camera, a light, and a renderer on the best backend at the given size.
struct Stage {
    Stage(int32_t width, int32_t height, FrameMode mode = FrameMode::Live) : input(world), renderer(world) {
        input.SetScreenSize(width, height);
        if (glAvailable) {
            context = GlContext::Create(width, height);
            if (context) renderer.SetBackend(MakeBackend(mode));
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
    // Many objects drawing one mesh, as chips do.
    void AddCopy(Mesh& mesh, Material& m, const Vector3& at, const Vector3& euler, const Vector3& scale) {
        auto& o = world.CreateObject("Chip");
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        o.AddComponent<MeshFilter>().mesh = &mesh;
        o.AddComponent<MeshRenderer>().SetSharedMaterial(&m);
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
    FrameRate rate(state);
    for (auto _ : state)
        s.Frame();
}
BENCHMARK(BM_ClearOnlyFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneFrame(benchmark::State& state) {
    Stage s(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    // A workpiece-sized texture with rows of two tones; sampling costs the same whatever the pattern.
    auto wood = std::make_unique<Texture2D>(512, 512, Color{0.76f, 0.58f, 0.38f, 1}, "Planks");
    for (int32_t row = 0; row < 512; row += 16)
        wood->FillRows(row, 8, Color{0.62f, 0.46f, 0.30f, 1});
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
    for (int i = 0; i < 120; ++i)
        s.Frame(); // particles reach a steady count
    s.keep.push_back(std::move(wood));
    s.keep.push_back(std::move(woodMat));
    s.keep.push_back(std::move(floorMat));
    s.keep.push_back(std::move(metal));
    for (auto _ : state)
        s.Frame();
    state.counters["particles"] = sparks.particleCount();
}
BENCHMARK(BM_SceneFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's first level as the game starts it: the main scene, which instantiates the level
// template and its workpieces, waiting at the start panel. The 3D frame is what is drawn; the
// HUD is the GUI layer's and needs the app's window.
void LevelFrame(benchmark::State& state, FrameMode mode) {
    if (NeedsGl(state, mode)) return;
    const ScratchDir scratch{"woodline-render-bench"};
    const auto data = scratch / "data";
    {
        AppSettings settings;
        settings.seed = 1;
        settings.dataDir = data.string();
        settings.screenWidth = static_cast<int32_t>(state.range(0));
        settings.screenHeight = static_cast<int32_t>(state.range(1));
        std::unique_ptr<GlContext> context;
        if (glAvailable) context = GlContext::Create(settings.screenWidth, settings.screenHeight);
        {
            Application app(settings);
            if (context) app.renderer().SetBackend(MakeBackend(mode));
            if (!app.Start()) {
                state.SkipWithError("the main scene did not load");
                return;
            }
            auto frame = [&] {
                app.world().RunFrame(1.0 / 60);
                if (context) app.renderer().ReadPixels();
            };
            for (int i = 0; i < 10; ++i)
                frame(); // first frames: workpieces made, textures uploaded
            TimeFrames(state, app.world(), app.renderer(), context != nullptr, mode);
            state.counters["draws"] = static_cast<double>(app.renderer().lastDrawCount());
        } // the app's GL names go before the context
    }
}
void BM_LevelFrame(benchmark::State& state) { LevelFrame(state, FrameMode::Live); }
BENCHMARK(BM_LevelFrame)->Args({540, 960})->Unit(benchmark::kMillisecond)->UseRealTime();
// The level's drawing alone: what of the frame is the GL backend's.
void BM_LevelDraw(benchmark::State& state) { LevelFrame(state, FrameMode::Draw); }
BENCHMARK(BM_LevelDraw)->Args({540, 960})->Unit(benchmark::kMillisecond)->UseRealTime();
// The level's floor: the same gathered frame (same draws, same order, blobs, particles) with every
// triangle filled in one constant colour, depth test on, no textures, lighting or blending. What
// is above it is what the look costs; the level frame cannot come below it.
void BM_LevelFillFloor(benchmark::State& state) { LevelFrame(state, FrameMode::FillFloor); }
BENCHMARK(BM_LevelFillFloor)->Args({540, 960})->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 chip-sized boxes in three wood colours over a floor, in front of the camera, some lying
// and most in the air; range(0) says whether they cast blob shadows.
void ChipsFrame(benchmark::State& state, FrameMode mode) {
    if (NeedsGl(state, mode)) return;
    Stage s(540, 960, mode);
    auto floorMat = std::make_unique<Material>(Shader::Lit(), "Floor");
    floorMat->SetColor({0.74f, 0.71f, 0.66f, 1});
    floorMat->SetFloat("_Glossiness", 0.15f);
    s.Add(MeshPrimitives::Plane(), *floorMat, {0, 0, 4}, {1, 1, 1});
    const Color woods[3] = {{0.87f, 0.72f, 0.53f, 1}, {0.76f, 0.58f, 0.38f, 1}, {0.45f, 0.30f, 0.20f, 1}};
    std::vector<std::unique_ptr<Material>> chipMats;
    for (const Color& c : woods) {
        chipMats.push_back(std::make_unique<Material>(Shader::Lit(), "Chip"));
        chipMats.back()->SetColor(c);
        chipMats.back()->SetFloat("_Glossiness", 0.3f);
    }
    auto chip = MeshPrimitives::Cube();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-2.5f, 2.5f), z(0.5f, 7.5f), y(0.0f, 1.5f), angle(0, 360);
    std::uniform_real_distribution<float> size(0.05f, 0.12f);
    for (int i = 0; i < 2000; ++i) {
        const float lying = (i % 4 == 0) ? 0.0f : 1.0f; // a quarter rest on the floor
        const float sx = size(rng);
        const Vector3 scale(sx, sx * 0.4f, sx * 0.7f);
        s.AddCopy(*chip, *chipMats[i % 3], {x(rng), scale.y * 0.5f + lying * y(rng), z(rng)},
                  {lying * angle(rng), angle(rng), lying * angle(rng)}, scale);
    }
    const bool shadows = state.range(0) != 0;
    for (auto& r : s.world.FindAll<MeshRenderer>()) {
        if (r->sharedMaterial().Get() != floorMat.get()) r->castShadows = shadows;
    }
    for (int i = 0; i < 3; ++i)
        s.Frame();
    TimeFrames(state, s.world, s.renderer, s.context != nullptr, mode);
    state.counters["draws"] = static_cast<double>(s.renderer.lastDrawCount());
    s.meshes.push_back(std::move(chip));
    s.keep.push_back(std::move(floorMat));
    for (auto& m : chipMats)
        s.keep.push_back(std::move(m));
}
void BM_ChipsFrame(benchmark::State& state) { ChipsFrame(state, FrameMode::Live); }
BENCHMARK(BM_ChipsFrame)->ArgName("shadows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ChipsDraw(benchmark::State& state) { ChipsFrame(state, FrameMode::Draw); }
BENCHMARK(BM_ChipsDraw)->ArgName("shadows")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The chips' floor: the same gathered frame's triangles, blobs included, in one constant colour
// with the depth test on and nothing else (as the level's floor).
void BM_ChipsFillFloor(benchmark::State& state) { ChipsFrame(state, FrameMode::FillFloor); }
BENCHMARK(BM_ChipsFillFloor)->ArgName("shadows")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Upload benchmarks share one small stage so the texture goes through the same backend.
void UploadBench(benchmark::State& state, bool half) {
    Stage s(64, 64);
    Texture2D t(1024, 1024, Color::White());
    t.Apply();
    s.renderer.SendTextures();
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
        s.renderer.SendTextures();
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
    t.Apply();
    s.renderer.SendTextures();               // on GL the first upload builds the mip chain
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
        s.renderer.SendTextures();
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

// The strokes' floor: what a stroke cannot avoid. The rows that change colour (the top `changed`
// rows of the half band) set by memset, and those rows and the rows under them in every mip level
// sent straight from the memset bytes: no painting, no filtering, no bookkeeping. A stroke of
// `changed` rows cannot cost less than this; with 512 it is the baseline's memset plus the upload.
void BM_StrokeUploadFloor(benchmark::State& state) {
    const auto changed = static_cast<int32_t>(state.range(0));
    if (!glAvailable) {
        state.SkipWithError("the upload floor needs GL");
        return;
    }
    Stage s(64, 64);
    constexpr int32_t Size = 1024;
    Texture2D t(Size, Size, Color::White());
    t.Apply();
    s.renderer.SendTextures(); // the same texture and full mip chain as the strokes, made by the backend
    const auto name = static_cast<GLuint>(GlBackend::TextureName(t));
    std::vector<uint8_t> pixels(static_cast<size_t>(Size) * Size * 4);
    const size_t changedBytes = static_cast<size_t>(changed) * Size * 4;
    uint8_t value = 0;
    int32_t rows = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value, changedBytes);
        benchmark::ClobberMemory();
        rows = 0;
        if (changed > 0) {
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Rows [512 - changed, 512) of level 0, and the rows each level makes from them.
            int32_t first = Size / 2 - changed, last = Size / 2 - 1;
            for (int32_t level = 0; level < t.MipLevelCount(); ++level) {
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, first, t.MipWidth(level), last - first + 1, GL_RGBA,
                                GL_UNSIGNED_BYTE, pixels.data());
                rows += level == 0 ? last - first + 1 : 0;
                first /= 2;
                last /= 2;
            }
        }
        s.renderer.ReadPixels(); // as the strokes: a readback forces the upload to finish
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StrokeUploadFloor)->Arg(0)->Arg(32)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    Bench::RegisterAllComponents();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The goals assume Mesa's software rasteriser on two threads; set before any context is made,
    // and a caller's own choice wins.
    setenv("LP_NUM_THREADS", "2", 0);
    std::printf("render_bench LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
    std::string why;
    {
        auto probe = GlContext::Create(16, 16, &why);
        glAvailable = probe != nullptr;
    }
    std::printf("render_bench backend: %s\n",
                glAvailable ? "GL (offscreen)" : ("null (no GL context: " + why + ")").c_str());
    // The clear-only frame is thread hand-off and read-back and moves between runs, so the frames
    // are held to the floors of their own pixels instead; it is printed on its own in ms.
    constexpr double Ms = 1e-6, Us = 1e-3; // a time: scale * candidate ns / 1 ns
    constexpr const char* LevelFloor = "level fill floor, 540x960";
    constexpr const char* ChipsFloor = "2,000 chips' instanced fill floor, 540x960";
    constexpr const char* StrokeFloor32 = "stroke upload floor, 32 rows changing";
    constexpr const char* StrokeFloor512 = "stroke upload floor, the whole half band changing";
    using Bench::RatioSpec;
    return Bench::RunWithRatios(argc, argv,
                                {RatioSpec{.name = "clear-only frame, 540x960",
                                           .candidate = "BM_ClearOnlyFrame/540/960/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = "clear-only frame, 1080x1920",
                                           .candidate = "BM_ClearOnlyFrame/1080/1920/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = "scene frame, 540x960",
                                           .candidate = "BM_SceneFrame/540/960/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = "scene frame, 1080x1920",
                                           .candidate = "BM_SceneFrame/1080/1920/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = LevelFloor,
                                           .candidate = "BM_LevelFillFloor/540/960/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = ChipsFloor,
                                           .candidate = "BM_ChipsFillFloor/shadows:1/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Ms,
                                           .unit = "ms"},
                                 RatioSpec{.name = StrokeFloor32,
                                           .candidate = "BM_StrokeUploadFloor/32/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Us,
                                           .unit = "us"},
                                 RatioSpec{.name = StrokeFloor512,
                                           .candidate = "BM_StrokeUploadFloor/512/real_time",
                                           .baseline = "",
                                           .goal = std::nullopt,
                                           .scale = Us,
                                           .unit = "us"},
                                 {.name = "level frame / its fill floor, 540x960",
                                  .candidate = "BM_LevelFrame/540/960/real_time",
                                  .baseline = "BM_LevelFillFloor/540/960/real_time",
                                  .goal = 1.5,
                                  .floor = LevelFloor},
                                 {.name = "level drawing alone / its fill floor, 540x960",
                                  .candidate = "BM_LevelDraw/540/960/real_time",
                                  .baseline = "BM_LevelFillFloor/540/960/real_time",
                                  .goal = std::nullopt},
                                 {.name = "2,000 chips frame / the chips' instanced fill floor, 540x960",
                                  .candidate = "BM_ChipsFrame/shadows:1/real_time",
                                  .baseline = "BM_ChipsFillFloor/shadows:1/real_time",
                                  .goal = 1.0,
                                  .floor = ChipsFloor},
                                 {.name = "2,000 chips drawing alone / their fill floor, 540x960",
                                  .candidate = "BM_ChipsDraw/shadows:1/real_time",
                                  .baseline = "BM_ChipsFillFloor/shadows:1/real_time",
                                  .goal = std::nullopt},
                                 {.name = "2,000 chips with blob shadows / without",
                                  .candidate = "BM_ChipsFrame/shadows:1/real_time",
                                  .baseline = "BM_ChipsFrame/shadows:0/real_time",
                                  .goal = 1.2},
                                 {.name = "Apply of half the rows / whole texture",
                                  .candidate = "BM_ApplyHalfPainted/real_time",
                                  .baseline = "BM_UploadWholeTexture/real_time",
                                  .goal = 0.75},
                                 {.name = "paint stroke, 32 rows changing, mipmapped / its upload floor",
                                  .candidate = "BM_PaintHalfBandMipmapped/32/real_time",
                                  .baseline = "BM_StrokeUploadFloor/32/real_time",
                                  .goal = 1.2,
                                  .floor = StrokeFloor32},
                                 {.name = "paint stroke, the whole half band changing, mipmapped / its upload floor",
                                  .candidate = "BM_PaintHalfBandMipmapped/512/real_time",
                                  .baseline = "BM_StrokeUploadFloor/512/real_time",
                                  .goal = 1.2,
                                  .floor = StrokeFloor512},
                                 {.name = "paint stroke, nothing changing, mipmapped / its upload floor",
                                  .candidate = "BM_PaintHalfBandMipmapped/0/real_time",
                                  .baseline = "BM_StrokeUploadFloor/0/real_time",
                                  .goal = std::nullopt},
                                 // The floors against a memset of the band: how much of a stroke is the upload.
                                 {.name = "stroke upload floor, 32 rows changing / a memset of the half band",
                                  .candidate = "BM_StrokeUploadFloor/32/real_time",
                                  .baseline = "BM_MemsetHalfBand/real_time",
                                  .goal = std::nullopt},
                                 {.name = "stroke upload floor, the whole half band changing / a memset of it",
                                  .candidate = "BM_StrokeUploadFloor/512/real_time",
                                  .baseline = "BM_MemsetHalfBand/real_time",
                                  .goal = std::nullopt}});
}
