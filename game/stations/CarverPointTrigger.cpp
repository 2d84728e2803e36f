/*
 * Passes the mesh height of an entering piece to the paintable pieces that share its holder;
 * hidden or paintable pieces do not start a measurement.
 */
#include "game/stations/CarverPointTrigger.h"

#include "game/line/Wood.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

void CarverPointTrigger::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood || !wood->GetComponent<MeshRenderer>()->enabled() || wood->painting) return;
    const Bounds bounds = wood->GetComponent<MeshFilter>()->mesh->bounds();
    Transform& holder = *Ref<Transform>(wood->transform().parent());
    for (Ref<Wood>& w : holder.sceneObject().GetComponentsInSubtree<Wood>()) {
        // A mesh spanning y from -1 to 3 gives {1, 4}.
        if (w->painting) w->scale = {bounds.center().y, bounds.size().y};
    }
}
