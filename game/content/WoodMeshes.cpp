#include "game/content/WoodMeshes.h"

#include <cmath>
#include <numbers>

#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderAssets.h"

using Engine::MeshBuilder;
using Engine::Vector2;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Turned shapes are seen close up on the table: enough segments that the silhouette reads round.
constexpr int32_t Turns = 32;

// A quarter-to-half circle of profile points from angle `from` to `to` (degrees) about `centre`.
void Arc(std::vector<Vector2>& out, Vector2 centre, float radius, float from, float to, int32_t steps) {
    for (int32_t s = 0; s <= steps; ++s) {
        const float a = (from + (to - from) * static_cast<float>(s) / static_cast<float>(steps)) * Pi / 180;
        out.push_back(centre + radius * Vector2(std::cos(a), std::sin(a)));
    }
}

// A rectangle with its corners cut at 45 degrees: planks keep crisp faces and a softened edge.
std::vector<Vector2> Chamfered(Vector2 centre, Vector2 size, float cut) {
    const Vector2 h = size * 0.5f;
    const Vector2 c = centre;
    return {c + Vector2(-h.x + cut, -h.y), c + Vector2(h.x - cut, -h.y), c + Vector2(h.x, -h.y + cut),
            c + Vector2(h.x, h.y - cut),   c + Vector2(h.x - cut, h.y),  c + Vector2(-h.x + cut, h.y),
            c + Vector2(-h.x, h.y - cut),  c + Vector2(-h.x, -h.y + cut)};
}

// Workpieces: the unit box around the origin, like primitives/cube, so a template's scale sizes them.

std::unique_ptr<Engine::Mesh> Plank() {
    return MeshBuilder::Extrude(Chamfered({0, 0}, {1, 1}, 0.04f), {}, 1, 0, "Plank");
}

std::unique_ptr<Engine::Mesh> HoledPlank() {
    return MeshBuilder::Extrude(Chamfered({0, 0}, {1, 1}, 0.04f), {MeshBuilder::Circle({0, 0.12f}, 0.2f, 24)}, 1, 0,
                                "Holed plank");
}

std::unique_ptr<Engine::Mesh> GroovedPost() {
    const std::vector<Vector2> p = {{0.44f, -0.5f}, {0.5f, -0.44f}, {0.5f, 0.02f}, {0.4f, 0.06f},
                                    {0.4f, 0.14f},  {0.5f, 0.18f},  {0.5f, 0.44f}, {0.44f, 0.5f}};
    return MeshBuilder::Lathe(p, Turns, 30, "Grooved post");
}

// Carved figures: true size in mesh units, standing on y = 0 (a figure sits at its holder's origin).

std::unique_ptr<Engine::Mesh> Pawn() {
    std::vector<Vector2> p = {{0.25f, 0},    {0.25f, 0.06f},  {0.21f, 0.09f}, {0.2f, 0.12f}, {0.15f, 0.16f},
                              {0.11f, 0.3f}, {0.085f, 0.44f}, {0.16f, 0.47f}, {0.16f, 0.5f}, {0.075f, 0.53f}};
    Arc(p, {0, 0.63f}, 0.12f, -65, 90, 10);
    return MeshBuilder::Lathe(p, Turns, 40, "Pawn");
}

std::unique_ptr<Engine::Mesh> Vase() {
    const std::vector<Vector2> p = {{0.13f, 0},     {0.15f, 0.02f}, {0.21f, 0.1f},  {0.245f, 0.22f}, {0.24f, 0.32f},
                                    {0.2f, 0.44f},  {0.13f, 0.56f}, {0.1f, 0.64f},  {0.11f, 0.7f},   {0.15f, 0.76f},
                                    {0.15f, 0.78f}, {0.12f, 0.78f}, {0.085f, 0.7f}, {0.06f, 0.63f},  {0, 0.62f}};
    return MeshBuilder::Lathe(p, Turns, 40, "Vase");
}

std::unique_ptr<Engine::Mesh> CandleHolder() {
    const std::vector<Vector2> p = {{0.26f, 0},     {0.26f, 0.04f}, {0.2f, 0.07f},  {0.08f, 0.1f}, {0.05f, 0.14f},
                                    {0.05f, 0.36f}, {0.09f, 0.4f},  {0.05f, 0.44f}, {0.05f, 0.5f}, {0.13f, 0.56f},
                                    {0.14f, 0.64f}, {0.1f, 0.64f},  {0.1f, 0.58f},  {0, 0.58f}};
    return MeshBuilder::Lathe(p, Turns, 40, "Candle holder");
}

std::unique_ptr<Engine::Mesh> Bowl() {
    const std::vector<Vector2> p = {{0.12f, 0},    {0.14f, 0.02f}, {0.22f, 0.06f}, {0.28f, 0.13f},
                                    {0.3f, 0.22f}, {0.3f, 0.25f},  {0.27f, 0.25f}, {0.26f, 0.17f},
                                    {0.21f, 0.1f}, {0.13f, 0.07f}, {0, 0.065f}};
    return MeshBuilder::Lathe(p, Turns, 40, "Bowl");
}

// Shaped forms, also true size on y = 0.

std::unique_ptr<Engine::Mesh> RoundedBlock() {
    auto mesh = MeshBuilder::RoundedBox({0.5f, 0.42f, 0.5f}, 0.09f, 4, "Rounded block");
    std::vector<Engine::Vector3> v = mesh->vertices();
    for (Engine::Vector3& p : v)
        p.y += 0.21f; // standing on y = 0
    mesh->SetVertices(std::move(v));
    return mesh;
}

std::unique_ptr<Engine::Mesh> Spindle() {
    std::vector<Vector2> p = {{0.15f, 0}, {0.15f, 0.05f}, {0.11f, 0.08f}, {0.09f, 0.16f}};
    Arc(p, {0.09f, 0.25f}, 0.09f, -90, 90, 8); // a bead
    for (const Vector2& q : std::vector<Vector2>{{0.08f, 0.38f},
                                                 {0.06f, 0.5f},
                                                 {0.08f, 0.6f},
                                                 {0.13f, 0.66f},
                                                 {0.13f, 0.7f},
                                                 {0.09f, 0.73f},
                                                 {0.09f, 0.8f},
                                                 {0.07f, 0.82f}}) {
        p.push_back(q);
    }
    return MeshBuilder::Lathe(p, Turns, 40, "Spindle");
}

// A flake of wood or paint, about unit size; chip templates scale it down.
std::unique_ptr<Engine::Mesh> Chip() {
    const std::vector<Vector2> o = {{-0.5f, -0.3f}, {0.2f, -0.5f}, {0.5f, 0.1f}, {0.1f, 0.5f}, {-0.4f, 0.3f}};
    return MeshBuilder::Extrude(o, {}, 0.3f, 0, "Chip");
}

// A paint fleck, a few pixels across: a slab of the chip's area and thickness. Being a box, a far
// copy is drawn as one rectangle, which the hundreds a spray throws need on a software rasteriser.
std::unique_ptr<Engine::Mesh> Fleck() {
    constexpr float Half = 0.405f; // a square of the chip's 0.66 square units
    const std::vector<Vector2> o = {{-Half, -Half}, {Half, -Half}, {Half, Half}, {-Half, Half}};
    return MeshBuilder::Extrude(o, {}, 0.3f, 0, "Fleck");
}

// Station parts, in the unit box around the origin.

std::unique_ptr<Engine::Mesh> SawBlade() {
    std::vector<Vector2> o;
    const int32_t teeth = 28;
    for (int32_t t = 0; t < teeth; ++t) {
        const float a = 2 * Pi * static_cast<float>(t) / teeth, step = 2 * Pi / teeth;
        o.push_back(0.43f * Vector2(std::cos(a), std::sin(a)));
        o.push_back(0.5f * Vector2(std::cos(a + step * 0.7f), std::sin(a + step * 0.7f)));
    }
    return MeshBuilder::Extrude(o, {MeshBuilder::Circle({0, 0}, 0.07f, 16)}, 1, 0, "Saw blade");
}

std::unique_ptr<Engine::Mesh> KnifeBlade() {
    // Side view: a tall blade whose lower edge slants to a point, the way the cut meets the wood.
    const std::vector<Vector2> o = {{-0.5f, 0.5f}, {-0.5f, -0.1f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    return MeshBuilder::Extrude(o, {}, 1, 0, "Knife blade");
}

std::unique_ptr<Engine::Mesh> Chisel() {
    const std::vector<Vector2> o = {{-0.25f, 0.5f}, {-0.25f, -0.1f}, {0, -0.5f}, {0.25f, -0.1f}, {0.25f, 0.5f}};
    return MeshBuilder::Extrude(o, {}, 1, 0, "Chisel");
}

std::unique_ptr<Engine::Mesh> Nozzle() {
    const std::vector<Vector2> p = {{0.12f, -0.5f}, {0.22f, -0.3f}, {0.5f, 0.1f}, {0.5f, 0.5f}};
    return MeshBuilder::Lathe(p, 24, 30, "Nozzle");
}

std::unique_ptr<Engine::Mesh> Brush() {
    // A roller with ridges of bristles.
    std::vector<Vector2> p;
    const int32_t ridges = 10;
    for (int32_t r = 0; r <= ridges * 2; ++r) {
        p.push_back({r % 2 == 0 ? 0.42f : 0.5f, -0.5f + static_cast<float>(r) / (ridges * 2)});
    }
    return MeshBuilder::Lathe(p, 24, 20, "Brush");
}

std::unique_ptr<Engine::Mesh> DoorFrame() {
    // An arch open at the bottom, for the piece to pass through.
    std::vector<Vector2> o = {{-0.5f, -0.5f}, {-0.36f, -0.5f}, {-0.36f, 0.1f}};
    Arc(o, {0, 0.1f}, 0.36f, 180, 0, 16);
    for (const Vector2& q : std::vector<Vector2>{{0.36f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        o.push_back(q);
    std::vector<Vector2> clean;
    for (const Vector2& q : o) {
        if (clean.empty() || glm::length(clean.back() - q) > 1e-5f) clean.push_back(q);
    }
    return MeshBuilder::Extrude(clean, {}, 1, 0, "Door frame");
}

// A curved arrow turning clockwise, the sign over the turning door; its arc's centre is the origin.
std::unique_ptr<Engine::Mesh> TurnArrow() {
    std::vector<Vector2> o;
    Arc(o, {0, 0}, 0.5f, 150, 35, 12);
    const float a = 35 * Pi / 180, tip = 5 * Pi / 180;
    o.push_back(0.6f * Vector2(std::cos(a), std::sin(a)));
    o.push_back(0.425f * Vector2(std::cos(tip), std::sin(tip)));
    o.push_back(0.25f * Vector2(std::cos(a), std::sin(a)));
    Arc(o, {0, 0}, 0.35f, 35, 150, 12);
    return MeshBuilder::Extrude(o, {}, 1, 0, "Turn arrow");
}

// Station housings, seen from the run camera at a distance: two facets per rounded edge read as round
// and cost half the triangles of three.
std::unique_ptr<Engine::Mesh> RoundedBox() { return MeshBuilder::RoundedBox({1, 1, 1}, 0.12f, 2, "Rounded box"); }

using Maker = std::unique_ptr<Engine::Mesh> (*)();
const std::vector<std::pair<std::string, Maker>>& Table() {
    static const std::vector<std::pair<std::string, Maker>> table = {
        {"generated/plank", Plank},
        {"generated/plank-holed", HoledPlank},
        {"generated/post-grooved", GroovedPost},
        {"generated/figure-pawn", Pawn},
        {"generated/figure-vase", Vase},
        {"generated/figure-candle-holder", CandleHolder},
        {"generated/figure-bowl", Bowl},
        {"generated/form-rounded-block", RoundedBlock},
        {"generated/form-spindle", Spindle},
        {"generated/chip", Chip},
        {"generated/fleck", Fleck},
        {"generated/saw-blade", SawBlade},
        {"generated/knife-blade", KnifeBlade},
        {"generated/chisel", Chisel},
        {"generated/nozzle", Nozzle},
        {"generated/brush", Brush},
        {"generated/door-frame", DoorFrame},
        {"generated/turn-arrow", TurnArrow},
        {"generated/rounded-box", RoundedBox},
    };
    return table;
}

} // namespace

const std::vector<std::string>& WoodMeshes::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [path, make] : Table())
            n.push_back(path);
        return n;
    }();
    return names;
}

std::unique_ptr<Engine::Mesh> WoodMeshes::Make(const std::string& path) {
    for (const auto& [name, make] : Table()) {
        if (name == path) return make();
    }
    return nullptr;
}

void WoodMeshes::Register() {
    for (const auto& [path, make] : Table())
        Engine::RenderAssets::RegisterMeshGenerator(path, make);
}
