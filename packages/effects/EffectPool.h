#pragma once
/// A fixed set of copies of one template, made once and shown in turn: a short-lived effect (a
/// muzzle's flash, a spark) takes the copy shown longest ago, so that nothing is made or
/// destroyed per effect once the pool is filled. A copy that is not showing is inactive.

#include <vector>

#include "engine/Engine.h"

namespace effects {

class EffectPool {
  public:
    /// Makes `count` inactive copies of `effect` under `parent` (at least one when it names a
    /// template; nothing without one). A pool is filled once.
    void Fill(const engine::Template& effect, int count, engine::Transform& parent);

    /// Shows the next copy at a world placement until the clock reaches `until`; nullptr when
    /// the pool is empty. A copy still showing is taken over: its earlier effect ends at once.
    engine::SceneObject* Show(const engine::Vector3& position, const engine::Quaternion& rotation,
                              float until);
    /// Hides the copies whose time has come.
    void HideDue(float now);

    /// How many copies there are, and how many show now.
    int size() const { return static_cast<int>(slots_.size()); }
    int showing() const;
    /// The index of the copy that Show handed out last (-1 before the first).
    int last() const { return last_; }
    /// The copy at `index`, or nullptr once it is gone.
    engine::SceneObject* at(int index) const {
        return slots_[static_cast<size_t>(index)].object.Get();
    }
    bool IsShowing(int index) const { return slots_[static_cast<size_t>(index)].hideAt >= 0.0f; }

  private:
    struct Slot {
        engine::Ref<engine::SceneObject> object;
        /// When it goes off (-1: hidden).
        float hideAt = -1.0f;
    };
    std::vector<Slot> slots_;
    int last_ = -1;
};

}  // namespace effects
