/*
 * Keeps a line's points in one list and describes the component to reflection. Reads and writes of
 * single points pass one shared bounds check that logs an error instead of throwing, while the
 * resize and the "positions" property change the list as a whole.
 */
#include "engine/media/LineRenderer.h"

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; shrinking drops points from the end and keeps the rest.
    positions_.resize(static_cast<size_t>(count < 0 ? 0 : count), Vector3(0.0f));
}

bool LineRenderer::InRange(int index, const char* call) const {
    // The sign is tested here because the callers cast to size_t, where -1 would become a huge
    // index.
    if (index >= 0 && index < positionCount()) return true;
    runtime().log().Write(LogLevel::Error,
                          fmt::format("LineRenderer.{}: index {} is out of bounds ({} has {} "
                                      "points)",
                                      call, index, gameObject().Path(), positionCount()));
    return false;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (!InRange(index, "GetPosition")) return Vector3(0.0f);
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (!InRange(index, "SetPosition")) return;
    positions_[static_cast<size_t>(index)] = position;
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.Name("LineRenderer");
    DescribeRenderer(t);
    t.Field("width", &LineRenderer::width, Range{0.0f, 10000.0f});
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Property<std::vector<Vector3>>(
        "positions", [](const LineRenderer& x) { return x.positions(); },
        [](LineRenderer& x, std::vector<Vector3> v) { x.SetPositions(std::move(v)); });
}

}  // namespace engine
