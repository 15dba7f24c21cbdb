#pragma once
/// Draws a line through a list of points.

#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    /// Width of the line in world units.
    float width = 0.1f;
    /// Whether the points are world positions (else positions in the object's own space).
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Resizes the list of points; new points are at the origin.
    void SetPositionCount(int count);
    /// Point `index`; an index outside 0..positionCount-1 logs an error and gives zero.
    Vector3 GetPosition(int index) const;
    /// Sets point `index`; an index outside 0..positionCount-1 logs an error and changes nothing.
    void SetPosition(int index, const Vector3& position);
    const std::vector<Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

    static void Describe(TypeBuilder<LineRenderer>& t);

  private:
    bool InRange(int index, const char* call) const;

    std::vector<Vector3> positions_{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
};

}  // namespace engine
