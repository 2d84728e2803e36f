/*
 * Replaces any authored sliceId with a random one, so two knives are very unlikely to share an id.
 */
#include "game/stations/Knife.h"

#include <limits>

#include "platform/core/Random.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void Knife::Reflect(Fields& f) { f("sliceId", sliceId); }

void Knife::OnFirstFrame() {
    sliceId = Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
