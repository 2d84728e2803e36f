/*
 * Registers the pooling and render component types for the test program.
 */
#include "tests/common/TestComponents.h"

#include "corekit/pooling/PoolingComponents.h"
#include "platform/render/RenderComponents.h"

void RegisterTestComponents() {
    CoreKit::RegisterPoolingComponents();
    Engine::RegisterRenderComponents();
}
