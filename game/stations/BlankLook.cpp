#include "game/stations/BlankLook.h"

#include <algorithm>
#include <vector>

#include "game/line/Wood.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

namespace {

// Blanks already worn by a figure: a holder whose two halves were carved gives each figure its own.
std::vector<Ref<Wood>>& Worn() {
    static std::vector<Ref<Wood>> worn;
    worn.erase(std::remove_if(worn.begin(), worn.end(), [](const Ref<Wood>& w) { return !w; }), worn.end());
    return worn;
}

} // namespace

void BlankLook::OnFirstFrame() {
    Transform* holder = transform().parent();
    Ref<MeshRenderer> own = GetComponent<MeshRenderer>();
    if (!holder || !own) return;
    auto& worn = Worn();
    // The last hidden piece in the holder is the one carved most recently.
    Ref<Wood> blank;
    for (const Ref<Wood>& w : holder->sceneObject().GetComponentsInSubtree<Wood>()) {
        if (&w->sceneObject() == &sceneObject()) continue;
        Ref<MeshRenderer> r = w->GetComponent<MeshRenderer>();
        if (!r || r->enabled() || !r->sharedMaterial()) continue;
        if (std::find(worn.begin(), worn.end(), w) != worn.end()) continue;
        blank = w;
    }
    if (!blank) return;
    worn.push_back(blank);
    own->material().CopyPropertiesFrom(blank->GetComponent<MeshRenderer>()->material());
}
