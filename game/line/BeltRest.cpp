#include "game/line/BeltRest.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

namespace {

// Below this a piece counts as resting already: no writes, no drift from rounding.
constexpr float Touching = 1e-3f;

} // namespace

void BeltRest::Reflect(Fields& f) { f("beltTop", beltTop); }

void BeltRest::Release(Rest& r) {
    if (r.piece && r.piece->localPosition() == r.written) r.piece->SetLocalPosition(r.place);
}

void BeltRest::OnLateFrame() {
    Ref<GameManager> gm = world().FindFirst<GameManager>();
    Ref<WoodManager> line = gm ? gm->woodManager : Ref<WoodManager>();
    // The run: the conveyor carries a column. Before it starts and once the table takes the column,
    // every piece has the place in its holder that the stations gave it; so has a piece that leaves
    // the registry or is hidden (a carved or shaped blank stays in its holder).
    std::vector<Rest> kept;
    if (line && !line->timbers.empty()) {
        for (const Ref<Wood>& w : gm->woods) {
            if (!w || !w->meshRenderer || !w->meshRenderer->enabled()) continue;
            Transform* holder = w->transform().parent();
            if (!holder || holder->sceneObject().tag() == "Old") continue;
            Transform& t = w->transform();
            auto it = std::find_if(rests_.begin(), rests_.end(), [&](const Rest& r) { return r.piece.Get() == &t; });
            Rest r{t, t.localPosition(), t.localPosition()};
            if (it != rests_.end()) {
                r = *it;
                it->piece.Reset();                                               // carried over, not released below
                if (t.localPosition() != r.written) r.place = t.localPosition(); // a station placed it anew
            }
            t.SetLocalPosition(r.place);
            const float gap = w->meshRenderer->worldBounds().min.y - beltTop;
            if (std::abs(gap) > Touching) t.SetPosition(t.position() - Vector3(0, gap, 0));
            r.written = t.localPosition();
            kept.push_back(r);
        }
    }
    for (Rest& r : rests_)
        Release(r);
    rests_ = std::move(kept);
}
