/*
 * Reuses a fixed ring of scene objects: Fill makes them, Show takes the next one and gives it a
 * deadline, and HideDue switches off those past theirs. `hideAt` is both deadline and showing
 * flag, so Show and HideDue need the same clock, with no negative times.
 */
#include "packages/effects/EffectPool.h"

#include <algorithm>

namespace effects {

void EffectPool::Fill(const engine::Template& effect, int count, engine::Transform& parent) {
    if (!effect || !slots_.empty()) return;
    const int copies = std::max(count, 1);
    slots_.reserve(static_cast<size_t>(copies));
    for (int i = 0; i < copies; ++i) {
        engine::SceneObject& copy =
            engine::Instantiate(effect, parent.position(), parent.rotation(), &parent);
        copy.SetActive(false);
        slots_.push_back(Slot{&copy, -1.0f});
    }
}

engine::SceneObject* EffectPool::Show(const engine::Vector3& position,
                                      const engine::Quaternion& rotation, float until) {
    if (slots_.empty()) return nullptr;
    // From -1 the first call lands on slot 0; with three copies the turns run 0, 1, 2, 0.
    last_ = (last_ + 1) % size();
    Slot& slot = slots_[static_cast<size_t>(last_)];
    engine::SceneObject* copy = slot.object.Get();
    // The turn is used up even when this copy is gone, so the next call tries the following slot.
    if (!copy) return nullptr;
    copy->transform().SetPosition(position);
    copy->transform().SetRotation(rotation);
    if (!copy->activeSelf()) copy->SetActive(true);
    slot.hideAt = until;
    return copy;
}

void EffectPool::HideDue(float now) {
    for (Slot& slot : slots_) {
        if (slot.hideAt < 0.0f || now < slot.hideAt) continue;
        slot.hideAt = -1.0f;
        if (engine::SceneObject* copy = slot.object.Get()) copy->SetActive(false);
    }
}

int EffectPool::showing() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                          [](const Slot& s) { return s.hideAt >= 0.0f; }));
}

}  // namespace effects
