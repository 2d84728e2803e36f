#include "game/stations/Slice.h"

#include <functional>

#include "game/line/Wood.h"
#include "game/stations/Knife.h"
#include "game/stations/ResultData.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

void Slice::Reflect(Fields& f) {
    Sliceable::Reflect(f);
    // By name, as the trigger starts it: the knife comes as an object argument.
    f.Operation<Object*>("SliceStarted", [this](Object* o) {
        // An argument that is null or not a Knife is ignored.
        if (auto* knife = dynamic_cast<Knife*>(o)) StartRoutine("SliceStarted", SliceStarted(Ref<Knife>(knife)));
    });
}

void Slice::OnTriggerBegin(Ref<Collider> other) {
    if (!other) return;
    Ref<Knife> knife = other->GetComponent<Knife>();
    if (!knife) return;
    StartRoutine("SliceStarted", SliceStarted(knife));
}

Vector3 Slice::GetCollisionPoint(const Knife& knife) const {
    const Vector3 k = knife.transform().position();
    const Vector3 down{0, -1, 0};
    const Vector3 d = transform().position() - k;
    // Moves the knife's position straight down by the height difference: a knife at y 5 over a
    // workpiece at y 2 gives d.y = -3, a dot product of 3 and a result at y 2.
    return k + down * glm::dot(d, down);
}

Routine Slice::SliceStarted(Ref<Knife> knife) {
    const Vector3 p = GetCollisionPoint(*knife);
    // forward x down: the vertical plane facing +X whatever the knife's rotation.
    const Vector3 normal = glm::cross(Vector3(0, 0, 1), Vector3(0, -1, 0));
    const Plane plane(normal, p);
    Ref<Slice> self(this);
    const Vector3 cutAt = p;
    SliceAsync(plane, knife->sliceId, [self, knife, cutAt](const SliceResult& result) {
        if (self) self->OnSliceFinished(result);
        if (!result.sliced) return;
        PartHalves(result);
        if (!knife) return;
        for (const Ref<ParticleSystem>& sparks : knife->sceneObject().GetComponentsInSubtree<ParticleSystem>()) {
            sparks->transform().SetPosition(cutAt);
            sparks->Emit(CutBurst);
            break;
        }
    });
    co_await NextFrame{};
}

SliceAttempt Slice::PrepareData(const Plane& plane) {
    ResultData data;
    for (const auto& filter : sceneObject().GetComponentsInSubtree<MeshFilter>()) {
        if (filter->mesh) data.vertexCount += filter->mesh->vertexCount();
    }
    auto colliders = sceneObject().GetComponentsInSubtree<Collider>();
    auto manager = std::make_shared<SliceComponentManager>(sceneObject(), plane, std::move(colliders));
    // The right part's Wood copies the texture this renderer draws with: the worker copies it now,
    // so the frame that puts the parts in place does not (unless it is painted meanwhile).
    std::function<void()> onWorker;
    if (Ref<MeshRenderer> renderer = GetComponent<MeshRenderer>(); renderer && GetComponent<Wood>()) {
        const Ref<Material> material = renderer->sharedMaterial();
        if (const Ref<Texture2D> texture = material ? material->mainTexture() : Ref<Texture2D>()) {
            data.texture = std::make_shared<PixelCopy>(*texture);
            // The job shares ownership of the copy with data, so the copy outlives this call.
            onWorker = [copy = data.texture] { copy->Run(); };
        }
    }
    return {std::move(manager), plane, data, std::move(onWorker)};
}

void Slice::OnSliceFinished(const SliceResult& result) {
    if (!result.sliced || !result.negative || !result.positive) return;
    Ref<Wood> negative = result.negative->GetComponent<Wood>();
    if (!negative) return;
    Ref<Wood> positive = result.positive->GetComponent<Wood>();
    if (positive && !positive->preparedTexture) {
        if (const auto* data = std::any_cast<ResultData>(&result.additionalData))
            positive->preparedTexture = data->texture;
    }
    negative->negOrPos = -1;
    if (positive) positive->negOrPos = 1;
    negative->rotationCount = 0;
    if (positive) positive->rotationCount = 180;
}

void Slice::PartHalves(const SliceResult& result) {
    if (!result.negative || !result.positive || result.negative == result.positive) return;
    const Vector3 half{PartingGap * 0.5f, 0, 0};
    Transform& left = result.negative->transform();
    Transform& right = result.positive->transform();
    left.SetPosition(left.position() - half);
    right.SetPosition(right.position() + half);
}
