#pragma once
/// Timed waits ordered by the time they end, then by the order they began.
///
/// Most waits of a game have one of a few lengths ("one second between hits"), so they end in the
/// order they begin: those join a first-in, first-out run at no cost. A wait that ends before the
/// last one in that run goes to a heap instead, and the earliest of the two fronts comes out first.
/// The run is a ring that grows to the most waits at a time and is then reused: a wait that joins
/// and leaves it allocates nothing.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class Payload>
class WakeQueue {
  public:
    struct Entry {
        double wakeAt;
        uint64_t sequence;  // order of beginning; breaks ties between equal end times
        Payload payload;
    };

    bool empty() const { return inOrder_.empty() && heap_.empty(); }
    std::size_t size() const { return inOrder_.size() + heap_.size(); }

    void Push(Entry entry) {
        if (inOrder_.empty() || !Later{}(inOrder_.back(), entry)) {
            inOrder_.push_back(std::move(entry));
        } else {
            heap_.push_back(std::move(entry));
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
    }

    /// The entry that comes out next. Not on an empty queue.
    const Entry& Earliest() const { return FromHeap() ? heap_.front() : inOrder_.front(); }

    Entry PopEarliest() {
        if (FromHeap()) {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            Entry entry = std::move(heap_.back());
            heap_.pop_back();
            return entry;
        }
        Entry entry = std::move(inOrder_.front());
        inOrder_.pop_front();
        return entry;
    }

    /// Removes every entry for which `erase(entry)` is true (called once for each entry); the
    /// rest keep their order.
    template <class F>
    void EraseIf(F&& erase) {
        inOrder_.EraseIf(erase);
        if (std::erase_if(heap_, [&erase](Entry& entry) { return erase(entry); }) > 0)
            std::make_heap(heap_.begin(), heap_.end(), Later{});
    }

    /// Every entry, in no particular order.
    template <class F>
    void ForEach(F&& visit) {
        inOrder_.ForEach(visit);
        for (Entry& entry : heap_)
            visit(entry);
    }

  private:
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.sequence > b.sequence;
        }
    };
    bool FromHeap() const {
        return !heap_.empty() && (inOrder_.empty() || Later{}(inOrder_.front(), heap_.front()));
    }

    /// First in, first out, in a ring of a power-of-two size.
    class Run {
      public:
        bool empty() const { return count_ == 0; }
        std::size_t size() const { return count_; }
        Entry& front() { return slots_[head_]; }
        const Entry& front() const { return slots_[head_]; }
        const Entry& back() const { return slots_[(head_ + count_ - 1) & (slots_.size() - 1)]; }
        void push_back(Entry entry) {
            if (count_ == slots_.size()) Grow();
            slots_[(head_ + count_) & (slots_.size() - 1)] = std::move(entry);
            ++count_;
        }
        void pop_front() {
            head_ = (head_ + 1) & (slots_.size() - 1);
            --count_;
        }
        template <class F>
        void EraseIf(F& erase) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count_; ++i) {
                Entry& entry = slots_[(head_ + i) & (slots_.size() - 1)];
                if (erase(entry)) continue;
                if (kept != i) slots_[(head_ + kept) & (slots_.size() - 1)] = std::move(entry);
                ++kept;
            }
            count_ = kept;
        }
        template <class F>
        void ForEach(F& visit) {
            for (std::size_t i = 0; i < count_; ++i)
                visit(slots_[(head_ + i) & (slots_.size() - 1)]);
        }

      private:
        void Grow() {
            std::vector<Entry> grown(slots_.empty() ? 16 : slots_.size() * 2);
            for (std::size_t i = 0; i < count_; ++i)
                grown[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
            slots_.swap(grown);
            head_ = 0;
        }

        std::vector<Entry> slots_;
        std::size_t head_ = 0;
        std::size_t count_ = 0;
    };

    Run inOrder_;              // never decreasing in (wakeAt, sequence)
    std::vector<Entry> heap_;  // the rest, a heap with the earliest at the front
};

}  // namespace engine
