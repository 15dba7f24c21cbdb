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

TEST(WakeQueue, EraseTakesOutExactlyTheChosenEntriesAndTheRestKeepTheirOrder) {
    // Enough in-order waits to wrap the ring, and a few shorter ones that go to the heap.
    WakeQueue<int> queue;
    std::set<std::tuple<double, uint64_t, int>> reference;
    uint64_t sequence = 0;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 40; ++k) {
            const double wakeAt = round * 10.0 + k + (k % 9 == 0 ? -5.5 : 0.0);
            queue.Push({wakeAt, sequence, static_cast<int>(sequence)});
            reference.insert({wakeAt, sequence, static_cast<int>(sequence)});
            ++sequence;
        }
        // Every third entry goes, wherever it sits.
        int calls = 0;
        queue.EraseIf([&](auto& entry) {
            ++calls;
            return entry.payload % 3 == round % 3;
        });
        EXPECT_EQ(static_cast<size_t>(calls), reference.size());
        std::erase_if(reference, [&](const auto& e) { return std::get<2>(e) % 3 == round % 3; });
        ASSERT_EQ(queue.size(), reference.size());
        // Half of what is left comes out, in order.
        for (size_t n = reference.size() / 2; n > 0; --n) {
            const auto entry = queue.PopEarliest();
            ASSERT_EQ(std::make_tuple(entry.wakeAt, entry.sequence, entry.payload),
                      *reference.begin());
            reference.erase(reference.begin());
        }
    }
    while (!queue.empty()) {
        const auto entry = queue.PopEarliest();
        ASSERT_EQ(std::make_tuple(entry.wakeAt, entry.sequence, entry.payload), *reference.begin());
        reference.erase(reference.begin());
    }
    EXPECT_TRUE(reference.empty());
}

}  // namespace
}  // namespace engine
