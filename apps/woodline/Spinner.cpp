/*
 * Scales the turn by frame time, so speed doesn't depend on frame rate.
 */
#include "Spinner.h"

#include "platform/reflect/Fields.h"

void Spinner::Reflect(Engine::Fields& f) { f("degreesPerSecond", degreesPerSecond); }

void Spinner::OnFrame() { transform().Rotate({0, degreesPerSecond * Engine::Time::deltaTime(), 0}); }
