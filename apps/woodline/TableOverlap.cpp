#include "TableOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/flow/GameManager.h"
#include "platform/assets/JsonFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

using nlohmann::json;
using namespace Engine;

namespace {

struct Footprint {
    std::string name;
    bool marker = false;
    Vector3 at{0, 0, 0};
    float radius = 0;
};

struct Table {
    std::string file;
    std::vector<Footprint> bases, markers;
    float baseRadius = 0; // the widest disc of the level's bases
};

// A base's disc radius in world units: its mesh's half width times its scale.
float DiscRadius(const SceneObject& base) {
    float half = 0.5f;
    if (Ref<MeshFilter> filter = base.GetComponent<MeshFilter>(); filter && filter->mesh)
        half = filter->mesh->bounds().size().x * 0.5f;
    return half * std::abs(base.transform().lossyScale().x);
}

std::optional<Table> Read(SceneLoader& loader, const std::string& path) {
    SceneObject* root = nullptr;
    try {
        root = &loader.Template(path);
    } catch (const std::exception&) {
        return std::nullopt; // the level check reports what the loader refuses
    }
    Table t;
    t.file = path;
    for (const Ref<Transform>& tr : root->GetComponentsInSubtree<Transform>(true)) {
        const SceneObject& o = tr->sceneObject();
        if (o.CompareTag("Base")) {
            t.bases.push_back({o.name(), false, tr->position(), DiscRadius(o)});
            t.baseRadius = std::max(t.baseRadius, t.bases.back().radius);
        } else if (o.CompareTag("OldBase")) {
            t.markers.push_back({o.name(), true, tr->position(), 0});
        }
    }
    return t;
}

// The JSON pointer of the object named `name` in a level file, or the objects array.
std::string PointerOf(const std::string& file, const std::string& name) {
    try {
        const json doc = JsonFile::Read(file);
        const json& objects = doc.at("objects");
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i].value("name", "") == name) return "/objects/" + std::to_string(i);
        }
    } catch (const std::exception&) {
    }
    return "/objects";
}

std::string Describe(const Footprint& f) {
    return std::string(f.marker ? "the marker \"" : "the base \"") + f.name + "\"";
}

bool Overlap(const Footprint& a, const Footprint& b) {
    if (std::abs(a.at.y - b.at.y) >= TableOverlap::Clearance) return false;
    const float d = std::hypot(a.at.x - b.at.x, a.at.z - b.at.z);
    return d < a.radius + b.radius - 1e-4f;
}

} // namespace

void TableOverlap::Check(const std::string& mainScene, std::vector<LevelCheck::Finding>& out) {
    std::vector<std::string> levels;
    int32_t repeatLevel = 0;
    try {
        const json scene = JsonFile::Read(mainScene);
        for (const json& o : scene.at("objects")) {
            const json components = o.value("components", json::array());
            for (const json& c : components) {
                if (c.value("type", "") != "GameManager" || !c.contains("fields")) continue;
                const json& f = c["fields"];
                const json list = f.value("levels", json::array());
                for (const json& l : list)
                    levels.push_back(l.value("template", ""));
                repeatLevel = f.value("repeatLevel", 0);
            }
        }
    } catch (const std::exception&) {
        return; // the level check reports an unreadable scene
    }
    if (levels.empty() || repeatLevel < 0 || repeatLevel >= static_cast<int32_t>(levels.size())) return;
    std::vector<std::optional<Table>> tables;
    for (const std::string& l : levels)
        tables.push_back(l.empty() ? std::nullopt : Read(loader_, l));

    // Markers hold the pieces of the level before, which stood on that level's discs.
    const int32_t n = static_cast<int32_t>(levels.size());
    for (int32_t counter = 1; counter < 4 * n; counter += 2) {
        const size_t second = GameManager::TemplateIndex(counter, levels.size(), repeatLevel);
        const size_t first = GameManager::TemplateIndex(counter - 1, levels.size(), repeatLevel);
        if (!tables[second] || !tables[first]) continue;
        for (Footprint& m : tables[second]->markers)
            m.radius = std::max(m.radius, tables[first]->baseRadius);
    }
    for (auto& t : tables) {
        if (!t) continue;
        for (Footprint& m : t->markers) {
            if (m.radius == 0) m.radius = t->baseRadius;
        }
        std::vector<const Footprint*> all;
        for (const Footprint& b : t->bases)
            all.push_back(&b);
        for (const Footprint& m : t->markers)
            all.push_back(&m);
        for (size_t i = 0; i < all.size(); ++i) {
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Footprint& a = *all[i];
                const Footprint& b = *all[j];
                if (!Overlap(a, b)) continue;
                char detail[160];
                std::snprintf(detail, sizeof detail,
                              " (footprints of radius %.3f and %.3f, %.3f apart); expected them clear of each other",
                              a.radius, b.radius, std::hypot(a.at.x - b.at.x, a.at.z - b.at.z));
                out.push_back(
                    {t->file, PointerOf(t->file, a.name), Describe(a) + " overlaps " + Describe(b) + detail, ""});
            }
        }
    }
}
