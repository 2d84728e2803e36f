/*
 * Finds the workpiece under the nozzle with a downward ray and passes the hit's texture coordinate
 * to Wood::Paint, which turns its y into a row and fills from there to the edge that left selects.
 */
#include "game/stations/Painter.h"

#include "game/line/Wood.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void Painter::Reflect(Fields& f) {
    f("meshRenderer", meshRenderer);
    f("texture", texture);
    f("textureArea", textureArea);
    f("colorMaterial", colorMaterial);
    f("size", size);
    f("left", left);
    f.Operation("PaintRoutine", [this] { PaintRoutine(); });
}

void Painter::PaintRoutine() {
    RaycastHit hit;
    // Starting 1 above the nozzle, a ray of length 100 reaches 99 below it.
    const Vector3 origin = transform().position() + Vector3(0, RayRise, 0);
    if (!Physics::Raycast(origin, {0, -1, 0}, hit, RayLength, Physics::LayerBit(Physics::PaintableLayer))) return;
    Ref<Wood> wood = hit.collider->GetComponent<Wood>();
    if (!wood || !wood->painting) return;
    wood->Paint(hit.textureCoord, colorMaterial->color(), 0, left);
}
