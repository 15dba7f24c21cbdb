#include "packages/character/Damageable.h"

#include "engine/core/SceneObject.h"

namespace character {

Damageable* FindDamageable(engine::SceneObject& object) {
    for (engine::Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (auto* target = dynamic_cast<Damageable*>(c.get()); target && target->IsAlive())
                return target;
        }
    }
    return nullptr;
}

}  // namespace character
