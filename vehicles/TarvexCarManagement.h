#pragma once
/// The character-side vehicle component placed in scenes: all of it is its base's.

#include "vehicles/TarvexCarManagementBase.h"

class TarvexCarManagement : public TarvexCarManagementBase {
  public:
    static void Describe(engine::TypeBuilder<TarvexCarManagement>& t);
};
