#include "game/flow/Hand.h"

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"

using namespace Engine;

void Hand::Reflect(Fields& f) {
    f("handSpriteRenderers", handSpriteRenderers);
    f("distance", distance);
}

void Hand::OnFrame() {
    const Vector2 pointer = Input::pointerPosition();
    transform().SetPosition(Camera::Main()->ScreenToWorldPoint({pointer.x, pointer.y, distance}));
    // Enable before disabling, so the hand is never without a picture within the frame.
    const bool held = Input::GetPointer();
    handSpriteRenderers[held ? 0 : 1]->SetEnabled(true);
    handSpriteRenderers[held ? 1 : 0]->SetEnabled(false);
}
