/*
 * Each call looks its entry up again by id, so a default handle, or one whose tween has ended,
 * finds nothing and changes nothing.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/Tweens.h"

namespace Engine {

Tween& Tween::SetEase(Ease ease) {
    if (owner_) {
        if (auto* e = owner_->Find(id_)) e->ease = ease;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    if (owner_) {
        if (auto* e = owner_->Find(id_))
            owner_->actions_[static_cast<size_t>(e - owner_->entries_.data())] = std::move(action);
    }
    return *this;
}

bool Tween::IsActive() const {
    if (!owner_) return false;
    const auto* e = owner_->Find(id_);
    return e && e->target;
}

void Tween::Kill(bool complete) {
    if (!owner_) return;
    auto* e = owner_->Find(id_);
    if (!e) return;
    size_t index = static_cast<size_t>(e - owner_->entries_.data());
    // The end value goes on before Finish, which resets the target and may run a completion that
    // reallocates the entries.
    Transform* t = e->target.Get();
    if (t && complete) owner_->Apply(*e, *t, 1.0f);
    owner_->Finish(index, complete && t);
}

} // namespace Engine
