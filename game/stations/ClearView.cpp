#include "game/stations/ClearView.h"

#include <algorithm>
#include <set>

#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/line/WoodManager.h"
#include "game/stations/Carver.h"
#include "game/stations/Knife.h"
#include "game/stations/PainterTrigger.h"
#include "game/stations/Polish.h"
#include "game/stations/RotationDoor.h"
#include "game/stations/Saw.h"
#include "game/stations/ShapeShifter.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

namespace {

constexpr float ThinAcross = 0.15f;
constexpr float HalfGone = 0.45f;
// Pieces can still move after this pass in the same frame (a tween of the saw or the door): a part this
// close to a sight line counts as across it, so it is half gone before the piece gets there.
constexpr float AcrossMargin = 0.1f;

// The object that stands for the whole station: the child of the level root it sits under.
SceneObject* StationRoot(SceneObject& part) {
    SceneObject* at = &part;
    while (Transform* parent = at->transform().parent()) {
        if (parent->sceneObject().GetComponent<Level>()) break;
        at = &parent->sceneObject();
    }
    return at;
}

template <typename T> void AddRoots(std::set<SceneObject*>& roots) {
    for (const Ref<T>& s : World::Current().FindAll<T>())
        roots.insert(StationRoot(s->sceneObject()));
}

Bounds Grown(Bounds b, float by) {
    b.min -= Vector3(by);
    b.max += Vector3(by);
    return b;
}

} // namespace

void ClearView::Reflect(Fields& f) {
    f("fadedAlpha", fadedAlpha);
    f("fadeSpeed", fadeSpeed);
    f("margin", margin);
}

std::vector<Ref<MeshRenderer>> ClearView::StationRenderers(bool thin) {
    std::set<SceneObject*> roots;
    AddRoots<Knife>(roots);
    AddRoots<Saw>(roots);
    AddRoots<Carver>(roots);
    AddRoots<ShapeShifter>(roots);
    AddRoots<Polish>(roots);
    AddRoots<PainterTrigger>(roots);
    AddRoots<RotationDoor>(roots);
    std::vector<Ref<MeshRenderer>> out;
    for (SceneObject* root : roots) {
        // A station inside a piece's holder would be no station (and no level puts one there).
        if (root->GetComponent<Level>()) continue;
        for (const Ref<MeshRenderer>& r : root->GetComponentsInSubtree<MeshRenderer>()) {
            if (!thin && r->worldBounds().size().x < ThinAcross) continue;
            out.push_back(r);
        }
    }
    return out;
}

bool ClearView::SegmentHits(const Bounds& box, const Vector3& from, const Vector3& to) {
    // Slabs: the part of the segment inside each axis' range, narrowed axis by axis.
    float enter = 0, leave = 1;
    const Vector3 d = to - from;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (from[i] < box.min[i] || from[i] > box.max[i]) return false;
            continue;
        }
        float a = (box.min[i] - from[i]) / d[i], b = (box.max[i] - from[i]) / d[i];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    return true;
}

void ClearView::Collect() {
    parts_.clear();
    for (const Ref<MeshRenderer>& r : StationRenderers()) {
        Part p{r, {}, 1};
        for (const Ref<Material>& m : r->materials())
            p.alphas.push_back(m->color().a);
        parts_.push_back(std::move(p));
    }
    collected_ = true;
}

void ClearView::SetFade(Part& part, float fade) {
    if (fade == part.fade) return;
    part.fade = fade;
    const std::vector<Ref<Material>> materials = part.renderer->materials();
    for (size_t i = 0; i < materials.size() && i < part.alphas.size(); ++i) {
        Color c = materials[i]->color();
        c.a = part.alphas[i] * fade;
        materials[i]->SetColor(c);
    }
}

void ClearView::OnLateFrame() {
    // The points the player watches: the middle and the top of every visible piece of the column.
    std::vector<Vector3> targets;
    // Looked up, not made: a scene without a game controller has no column to watch.
    if (Ref<GameManager> gm = world().FindFirst<GameManager>()) {
        if (Ref<WoodManager> line = gm->woodManager) {
            for (const Ref<Wood>& w : line->timbers) {
                if (!w) continue;
                Transform* holder = w->transform().parent();
                SceneObject& around = holder ? holder->sceneObject() : w->sceneObject();
                for (const Ref<MeshRenderer>& r : around.GetComponentsInSubtree<MeshRenderer>()) {
                    if (!r->enabled()) continue;
                    const Bounds b = r->worldBounds();
                    targets.push_back(b.center());
                    targets.push_back({b.center().x, b.max.y, b.center().z});
                }
            }
        }
    }
    if (!collected_ && !targets.empty()) Collect();
    const Vector3 eye = transform().position();
    const float step = fadeSpeed * Time::deltaTime();
    for (Part& part : parts_) {
        if (!part.renderer) continue;
        bool close = false, across = false;
        if (!targets.empty()) {
            const Bounds box = part.renderer->worldBounds();
            const Bounds near = Grown(box, margin);
            close = near.Contains(eye);
            for (size_t i = 0; i < targets.size() && !close; ++i)
                close = SegmentHits(near, eye, targets[i]);
            for (size_t i = 0; close && i < targets.size() && !across; ++i)
                across = SegmentHits(Grown(box, AcrossMargin), eye, targets[i]);
        }
        const float goal = close ? fadedAlpha : 1.0f;
        float now = part.fade < goal ? std::min(goal, part.fade + step) : std::max(goal, part.fade - step);
        // A sharp steer can bring a part across a sight line faster than the fade: then it is at
        // least half gone at once.
        if (across) now = std::min(now, HalfGone);
        SetFade(part, now);
    }
}
