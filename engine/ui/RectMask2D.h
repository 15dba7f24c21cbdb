#pragma once
/// Clips what lies under its object to its object's rectangle: an element whose ancestor holds an
/// enabled RectMask2D is drawn only inside that ancestor's rectangle (inside every such
/// ancestor's, when there are several), and a press outside it does not reach the element.

#include "engine/core/Reflection.h"

namespace engine {

class RectMask2D : public Component {
  public:
    static void Describe(TypeBuilder<RectMask2D>& t);
};

}  // namespace engine
