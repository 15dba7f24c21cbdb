#pragma once
/// A scene record of which shooter input an on-screen button belongs to.

#include "engine/Engine.h"

namespace character {
class ShooterMeleeInput;
}

class TarvexButton : public engine::Component {
  public:
    engine::Ref<character::ShooterMeleeInput> shooterMeleeInput;

    static void Describe(engine::TypeBuilder<TarvexButton>& t);
};
