#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// What changed between two looks at a list of ids (a window list, front to back): the ids that
/// went and those that came, the latter in the order listed. A change leaves most of a list as it
/// was, so only the stretch between the common start and the common end is compared: a look after
/// one window came or went costs that stretch, not the list. An id listed twice counts once.
struct ListingChanges {
    std::vector<uint32_t> gone; // ascending
    std::vector<uint32_t> came;

    static ListingChanges between(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now);

    /// How many ids the two lists share at their start, and then at their end.
    struct Ends {
        size_t head = 0;
        size_t tail = 0;
    };
    static Ends commonEnds(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now);
    /// The same for any two lists, of `was` and `now` items: `same(i, j)` tells whether item `i` of
    /// the first stands for item `j` of the second.
    template <class Same> static Ends commonEnds(size_t was, size_t now, Same same) {
        Ends e;
        while (e.head < was && e.head < now && same(e.head, e.head))
            ++e.head;
        while (e.tail < was - e.head && e.tail < now - e.head && same(was - 1 - e.tail, now - 1 - e.tail))
            ++e.tail;
        return e;
    }
};

/// Whether a list of ids holds an id: a scan for a few questions, a sorted copy for many, so that
/// asking about every id of a long list costs a sort rather than a scan each. The list must outlive
/// the lookup.
class IDLookup {
  public:
    /// `questions`: about how many ids will be asked about.
    IDLookup(const std::vector<uint32_t>& list, size_t questions);
    bool holds(uint32_t id) const;

  private:
    const std::vector<uint32_t>& list_;
    std::vector<uint32_t> sorted_;
};
