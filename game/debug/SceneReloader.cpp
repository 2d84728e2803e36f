#include "game/debug/SceneReloader.h"

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void SceneReloader::Reflect(Fields& f) {
    f.Operation("Reload", [this] { Reload(); });
}

void SceneReloader::Reload() { LoadScene(0); }
