/*
 * Supplies the empty bodies both dispatch loops call; the factory returns a file-local final class
 * through its interface.
 */
#include "bench/core/EmptyCallbacks.h"

namespace Bench {
namespace {

class IdleTickable final : public Tickable {
public:
    void Tick() override;
};

void IdleTickable::Tick() {}

} // namespace

void IdleComponent::OnFrame() {}

std::unique_ptr<Tickable> MakeIdleTickable() { return std::make_unique<IdleTickable>(); }

} // namespace Bench
