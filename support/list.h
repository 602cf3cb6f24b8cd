// list: the ordered collection of record references that every grammar and automaton
// collection uses. A list either owns its records (remove and clear destroy them) or only
// refers to records owned elsewhere; both kinds walk, index and sort alike.
//
// list_sort is part of the visible behaviour: several listings and tables take their order
// from it, ties included. It is the first-entry-pivot quicksort below, run with an explicit
// stack so that long runs of equal keys cannot exhaust the call stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// Sorts entries[lo, hi) in place. For each range: the pivot is the first entry; every later
// entry j with less(entry[j], pivot) moves in front of the pivot (slot p takes entry j, the
// pivot moves to p + 1 and the entry that stood there moves to j); then [lo, p) is sorted
// and the loop goes on with [p + 1, hi). Not stable: with a predicate that holds for equal
// keys, a run of equal keys comes out reversed.
//
// same_key, when given, tells two entries of equal key under a strict predicate. It changes
// nothing in the result, only the time on long runs of equal keys: when a range finds nothing
// below its pivot, nothing moves, and every following entry of the pivot's key would again be
// a pivot that finds nothing below it, so the whole run is passed at once.
struct no_same_key {};

template <class T, class Less, class Same = no_same_key>
void list_sort(std::vector<T>& entries, Less less, Same same_key = {}) {
  std::vector<std::pair<std::size_t, std::size_t>> pending;
  pending.emplace_back(0, entries.size());
  while (!pending.empty()) {
    std::size_t lo = pending.back().first;
    const std::size_t hi = pending.back().second;
    pending.pop_back();
    // [p + 1, hi) is continued after [lo, p) is done, exactly as the recursive form would.
    while (hi - lo >= 2) {
      std::size_t p = lo;
      for (std::size_t j = lo + 1; j < hi; ++j) {
        if (less(entries[j], entries[p])) {
          T moved = std::move(entries[j]);
          entries[j] = std::move(entries[p + 1]);
          entries[p + 1] = std::move(entries[p]);
          entries[p] = std::move(moved);
          ++p;
        }
      }
      if constexpr (!std::is_same_v<Same, no_same_key>) {
        if (p == lo) {
          ++lo;
          while (lo < hi && same_key(entries[lo], entries[p])) ++lo;
          continue;
        }
      }
      if (p - lo >= 2) {
        pending.emplace_back(p + 1, hi);
        pending.emplace_back(lo, p);
        break;
      }
      lo = p + 1;
    }
  }
}

enum class ownership { owns_items, refers };

template <class T, ownership O>
class list {
 public:
  list() = default;
  // Only a list that refers may be copied: the copy refers to the same records.
  list(const list& other) : items_(other.items_), cursor_(other.cursor_) {
    static_assert(O == ownership::refers, "a list that owns its records can not be copied");
  }
  list& operator=(const list& other) {
    static_assert(O == ownership::refers, "a list that owns its records can not be copied");
    items_ = other.items_;
    cursor_ = other.cursor_;
    return *this;
  }
  list(list&& other) noexcept { swap(other); }
  list& operator=(list&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  ~list() { clear(); }

  void swap(list& other) noexcept {
    items_.swap(other.items_);
    std::swap(cursor_, other.cursor_);
  }

  std::uint32_t count() const { return static_cast<std::uint32_t>(items_.size()); }
  bool empty() const { return items_.empty(); }

  void append(T* item) { items_.push_back(item); }

  // The list's own cursor walk: first() then next() until null.
  T* first() {
    cursor_ = 0;
    return cursor_ < items_.size() ? items_[cursor_] : nullptr;
  }
  T* next() {
    if (cursor_ == npos_cursor()) {
      cursor_ = 0;
    } else if (cursor_ < items_.size()) {
      ++cursor_;
    }
    return cursor_ < items_.size() ? items_[cursor_] : nullptr;
  }

  // 0 the first, 0 < i < count the i-th, negative counts from the end (-1 the last); else null.
  T* get(long long i) const {
    const long long n = static_cast<long long>(items_.size());
    if (i < 0) i += n;
    if (i < 0 || i >= n) return nullptr;
    return items_[static_cast<std::size_t>(i)];
  }

  // Removes the entry at position i. Removing the cursor's entry during a walk leaves the
  // cursor so that next() continues with the entry that followed it.
  void remove_at(std::size_t i) {
    if (i >= items_.size()) return;
    T* item = items_[i];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < cursor_ || (i == cursor_ && cursor_ != npos_cursor())) {
      // the cursor now stands before the entry that followed the removed one
      if (cursor_ == 0) {
        cursor_ = npos_cursor();
      } else {
        --cursor_;
      }
    }
    release(item);
  }
  // Removes the first entry that refers to item.
  void remove(T* item) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) {
        remove_at(i);
        return;
      }
  }

  void clear() {
    std::vector<T*> old;
    old.swap(items_);
    cursor_ = 0;
    for (T* item : old) release(item);
  }

  // Clears, then appends every item of other (records are shared, not copied).
  template <ownership P>
  void copy(const list<T, P>& other) {
    clear();
    items_ = other.items();
  }

  template <class Less>
  void sort(Less less) {
    list_sort(items_, less);
  }

  const std::vector<T*>& items() const { return items_; }
  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }

 private:
  static constexpr std::size_t npos_cursor() { return static_cast<std::size_t>(-1); }
  void release(T* item) {
    if constexpr (O == ownership::owns_items) delete item;  // the only delete of list records
  }

  std::vector<T*> items_;
  // Position of the cursor; npos_cursor() when it stands before the first entry (so that the
  // next() after removing the first entry yields the new first entry).
  std::size_t cursor_ = 0;
};
