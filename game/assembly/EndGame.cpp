#include "game/assembly/EndGame.h"

#include <algorithm>

#include "corekit/input/InputPanel.h"
#include "game/assembly/SnapPop.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

void EndGame::Reflect(Fields& f) {
    f("list", list);
    f("baseList", baseList);
    f("parentList", parentList);
    f("offset", offset);
    f("endGame", endGame);
    f("endGameObject", endGameObject);
    f("table", table);
    f("tablePlaceTransform", tablePlaceTransform);
    f("tablePositioningSpeed", tablePositioningSpeed);
    f("firstPos", firstPos);
    f("firstParent", firstParent);
    f("cameraParent", cameraParent);
    f("mouseSensivity", mouseSensivity);
    f("doneCount", doneCount);
    f("point", point);
    f("pressed", pressed);
    f("done", done);
    f("canvas", canvas_);
    f("dragFloor", dragFloor);
    f("dragBounds", dragBounds);
    f("snapEffect", snapEffect);
    f("snapBurst", snapBurst);
    f("snapPop", snapPop);
    f("winEffect", winEffect);
    f("baseGlow", baseGlow);
    f.Operation("StartInput", [this] { StartInput(); });
    f.Operation("EndInput", [this] { EndInput(); });
    f.Operation("CalculateDoneCount", [this] { CalculateDoneCount(); });
}

void EndGame::OnTriggerEnd(Ref<Collider> other) {
    if (!transferred_ && other && other->GetComponent<Wood>()) Transfer();
}

void EndGame::Transfer() {
    // Once, even if it fails half-way: a second run would list the pieces it moved twice.
    transferred_ = true;
    Tweens& tweens = Tweens::Of(world());
    Transform& camera = Camera::Main()->transform();
    camera.SetParent(cameraParent.Get(), true);
    tweens.LocalMove(camera, {0, 0, 0}, 1.0f);
    tweens.LocalRotate(camera, Vector3(0, 0, 0), 1.0f, RotateMode::Fast);
    endGame->SetActive(true);

    Ref<WoodManager> conveyor = GameManager::Instance().woodManager;
    std::vector<Ref<Wood>> none;
    auto& timbers = conveyor ? conveyor->timbers : none;
    for (size_t i = 0; i < timbers.size(); ++i) {
        // A piece without a holder, or no slot at all, ends the transfer with a missing reference.
        Transform& holder = *Ref<Transform>(timbers[i]->transform().parent());
        list.emplace_back(holder.sceneObject());
        holder.SetEulerAngles({90, 0, 90});
        if (i < parentList.size()) {
            holder.SetParent(parentList[i].Get(), true);
            holder.SetLocalScale(holder.localScale() * 0.5f);
            holder.SetLocalPosition({0, 0, 0});
            continue;
        }
        // More pieces than slots: the row of slots goes on, one slot spacing further per piece.
        Transform& last = *(parentList.empty() ? Ref<Transform>() : parentList.back());
        Vector3 step =
            parentList.size() >= 2 ? last.position() - parentList[parentList.size() - 2]->position() : last.right();
        holder.SetParent(last.parent(), true);
        holder.SetLocalScale(holder.localScale() * 0.5f);
        holder.SetPosition(last.position() + step * static_cast<float>(i - parentList.size() + 1));
    }
    timbers.clear();
    if (conveyor) world().Destroy(conveyor->sceneObject());
    StartInput();
}

void EndGame::StartInput() {
    doneCount = 0;
    auto& panel = CoreKit::InputPanel::Instance();
    panel.onPointerDownEvent.AddListener(*this, &EndGame::PointerDown);
    panel.onDragDelta.AddListener(*this, &EndGame::PointerDrag);
}

void EndGame::EndInput() {
    auto& panel = CoreKit::InputPanel::Instance();
    panel.onPointerDownEvent.RemoveListener(*this, &EndGame::PointerDown);
    panel.onDragDelta.RemoveListener(*this, &EndGame::PointerDrag);
}

// Begins a drag if the ray under the pointer first meets an object tagged Player. Release clears
// that tag on the Wood objects of a placed piece, so these cannot be picked again.
void EndGame::PointerDown() {
    Ray ray = Camera::Main()->ScreenPointToRay(Input::pointerPosition());
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, hit)) return;
    SceneObject& hitObject = hit.collider->sceneObject();
    if (!hitObject.CompareTag("Player")) return;
    Transform* holder = hitObject.transform().parent();
    if (!holder) return; // a workpiece always sits below a holder; a loose one cannot be picked
    offset = holder->sceneObject();
    // The position and the parent have to be read before the holder is detached below; Release
    // needs both to put the piece back when its casts hit nothing.
    firstPos = holder->position();
    firstParent = holder->parent();
    holder->SetParent(nullptr, true);
}

void EndGame::PointerDrag(Vector2 delta) {
    if (!offset) return;
    if (!canvas_) canvas_ = world().FindFirst<Canvas>();
    // The canvas scale factor plays the part of a screen-space canvas's local scale.
    float f = (static_cast<float>(Input::screenWidth()) / 1536.0f) / canvas_->scaleFactor();
    float k = f * mouseSensivity / 100.0f;
    Transform& holder = offset->transform();
    holder.Translate({delta.x * k, delta.y * k, 0}, true);
    BoundDrag(holder);
}

void EndGame::BoundDrag(Transform& holder) const {
    Vector3 p = holder.position();
    const Vector3 before = p;
    // Below the floor the piece would sink into the tabletop and out of sight; past the bounds it
    // would be let go in the air beside the table or inside the rack's posts.
    if (dragFloor) p.y = std::max(p.y, dragFloor->position().y);
    if (dragBounds) {
        const Vector3 c = dragBounds->position();
        const Vector3 half = dragBounds->lossyScale() * 0.5f;
        p.x = std::clamp(p.x, c.x - half.x, c.x + half.x);
        p.y = std::min(p.y, c.y + half.y);
        if (dragFloor) p.y = std::max(p.y, dragFloor->position().y);
    }
    if (p != before) holder.SetPosition(p);
}

void EndGame::OnFrame() {
    // A release that ends in CalculateDoneCount empties offset, so handling it before the marker
    // update lets the glow go out in the same frame.
    if (Input::GetPointerUp() && offset) Release();
    LightNearestBase();
}

// A base counts as free while it keeps the Base tag, which Release removes. Depth is ignored: from
// (0, 0, 5) a base at (3, 4, 0) is 5 away. On a tie the base found first stays, and with no tagged
// base the result is empty.
Ref<SceneObject> EndGame::NearestFreeBase(const Transform& holder) {
    Ref<SceneObject> best;
    float bestDistance = 0;
    const Vector2 at(holder.position().x, holder.position().y);
    for (auto& base : FindAllWithTag("Base")) {
        const Vector3 p = base->transform().position();
        const float d = glm::length(Vector2(p.x, p.y) - at);
        if (!best || d < bestDistance) {
            best = base;
            bestDistance = d;
        }
    }
    return best;
}

void EndGame::LightNearestBase() {
    Ref<MeshRenderer> marker;
    if (offset) {
        if (Ref<SceneObject> base = NearestFreeBase(offset->transform())) marker = base->GetComponent<MeshRenderer>();
    }
    // Materials are touched only when the nearest marker changes, not on every frame of a drag. A
    // base without a MeshRenderer counts as no marker, so nothing glows for it.
    if (marker == litBase_) return;
    static const Color dark{0, 0, 0, 1};
    if (litBase_) litBase_->material().SetColor("_EmissionColor", dark);
    if (marker) marker->material().SetColor("_EmissionColor", baseGlow);
    litBase_ = marker;
}

void EndGame::Snapped(Transform& piece, SceneObject& base) {
    Haptics::LightTap();
    if (snapEffect) {
        snapEffect->transform().SetPosition(base.transform().position());
        snapEffect->Emit(snapBurst);
    }
    // A snapPop of 0 or less turns the swell off. SnapPop reads its rest scale in OnFirstFrame,
    // and Release has parented the piece by the time it calls this.
    if (snapPop > 0) piece.sceneObject().AddComponent<SnapPop>().amount = snapPop;
}

int32_t EndGame::PiecePoints(const Wood& wood) {
    float carving = wood.scale.y == 1.0f ? 20.0f : (1.0f - wood.scale.y) * 20.0f;
    float paint =
        static_cast<float>(wood.paintArea.y - wood.paintArea.x) * 20.0f / static_cast<float>(wood.texture->height());
    return static_cast<int32_t>(carving) + static_cast<int32_t>(paint);
}

int32_t EndGame::Score(int32_t point, int32_t doneCount) {
    // Integer division drops the remainder: 50 points over 3 pieces average 16, which scores 81.
    int32_t average = doneCount != 0 ? point / doneCount : 0;
    return std::min(average + 65, 100);
}

void EndGame::Release() {
    pressed = true;
    Transform& piece = offset->transform();
    // The cast runs along world Z from 10 units in front of the piece, so a base lying at another
    // depth is still found. Only if it hits nothing is the ray under the pointer tried.
    auto hits = Physics::SphereCastAll(piece.position() - Vector3(0, 0, 10), 0.1f, {0, 0, 1}, 100.0f);
    if (hits.empty()) {
        Ray ray = Camera::Main()->ScreenPointToRay(Input::pointerPosition());
        hits = Physics::SphereCastAll(ray.origin, 0.1f, ray.direction, 100.0f);
        if (hits.empty()) {
            piece.SetPosition(firstPos);
            piece.SetParent(firstParent.Get(), true);
            return;
        }
    }
    GameManager& gm = GameManager::Instance();
    const bool odd = gm.levelCount % 2 != 0;
    for (auto& hit : hits) {
        if (!hit.collider) continue;
        SceneObject& base = hit.collider->sceneObject();
        // Several bases may lie along one cast; done lets the piece take the first in the list and
        // skips the others.
        if (!base.CompareTag("Base") || done) continue;
        done = true;
        piece.SetPosition(base.transform().position());
        if (auto marker = base.GetComponent<MeshRenderer>()) marker->SetEnabled(false);
        piece.SetEulerAngles(base.transform().eulerAngles());
        // On odd levels the placed pieces become children of the table, so they travel with it
        // when CalculateDoneCount moves it at a win.
        if (odd) piece.SetParent(table.Get(), true);
        offset->SetTag("Old");
        // Without the tag the base drops out of both this loop and NearestFreeBase, so no second
        // piece can take it.
        base.SetTag("Untagged");
        ++doneCount;
        gm.baseObj.emplace_back(offset);
        Snapped(piece, base);
        for (auto& wood : offset->GetComponentsInSubtree<Wood>()) {
            if (!odd) wood->transform().SetLocalEulerAngles({0, 0, 0});
            wood->sceneObject().SetTag("Untagged");
            if (wood->painting) {
                wood->transform().SetLocalEulerAngles({0, 0, 0});
                // Only workpieces marked as painting add points, yet Score divides by every placed
                // holder.
                point += PiecePoints(*wood);
            }
        }
    }
    CalculateDoneCount();
}

void EndGame::CalculateDoneCount() {
    offset.Reset();
    firstParent.Reset();
    pressed = false;
    done = false;
    GameManager& gm = GameManager::Instance();
    if (doneCount == static_cast<int32_t>(baseList.size())) {
        if (gm.levelCount % 2 != 0) {
            Tweens& tweens = Tweens::Of(world());
            tweens.Move(*table, tablePlaceTransform->position(), tablePositioningSpeed);
            tweens.Rotate(*table, tablePlaceTransform->rotation(), tablePositioningSpeed);
        }
        EndInput();
        if (winEffect) winEffect->SetActive(true);
        gm.LevelWin();
        gm.totalPoint = Score(point, doneCount);
        UIManager::Instance().point->text = "%" + std::to_string(gm.totalPoint);
    } else if (doneCount == static_cast<int32_t>(list.size())) {
        EndInput();
        // Authored hidden: it only matters on a loss.
        endGameObject->SetActive(true);
        Tweens& tweens = Tweens::Of(world());
        Transform& lose = endGameObject->transform();
        tweens.MoveY(lose, lose.position().y - 2.0f, 0.5f);
        tweens.Rotate(lose, Vector3(-60, 0, 0), 0.5f, RotateMode::Fast);
        gm.LevelLose();
    }
}
