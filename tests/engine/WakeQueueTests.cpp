// The timed-wait queue against a plain sorted reference: pushes of a few common lengths (which
// take the in-order run) mixed with odd ones (which take the heap), popped as a clock advances.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "engine/core/WakeQueue.h"

namespace engine {
namespace {

TEST(WakeQueue, ComesOutByEndTimeThenByStartOrderWhateverTheMix) {
    std::mt19937 random(7);
    const double lengths[] = {1.0, 1.0, 1.0, 0.5, 2.0, 0.0, 0.25, 1.0};
    WakeQueue<int> queue;
    std::set<std::tuple<double, uint64_t, int>> reference;
    uint64_t sequence = 0;
    double now = 0.0;
    for (int step = 0; step < 2000; ++step) {
        // A few waits begin, then the clock moves on and the due ones come out.
        const int begun = static_cast<int>(random() % 4);
        for (int k = 0; k < begun; ++k) {
            const double wakeAt = now + lengths[random() % std::size(lengths)];
            const int payload = static_cast<int>(sequence);
            queue.Push({wakeAt, sequence, payload});
            reference.insert({wakeAt, sequence, payload});
            ++sequence;
        }
        now += 0.1;
        while (!queue.empty() && queue.Earliest().wakeAt <= now) {
            ASSERT_FALSE(reference.empty());
            const auto expected = *reference.begin();
            reference.erase(reference.begin());
            const auto entry = queue.PopEarliest();
            ASSERT_EQ(std::make_tuple(entry.wakeAt, entry.sequence, entry.payload), expected)
                << "at step " << step;
        }
        ASSERT_EQ(queue.size(), reference.size());
    }
    int visited = 0;
    queue.ForEach([&](auto&) { ++visited; });
    EXPECT_EQ(static_cast<size_t>(visited), reference.size());
}

}  // namespace
}  // namespace engine
