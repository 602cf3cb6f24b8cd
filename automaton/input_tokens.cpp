// The per-state input tokens (with -i or -k): the real terminals a state can accept, as one
// shared set per distinct choice, sorted by name, with its signature text.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automaton/automaton.h"

void automaton::compute_input_tokens() {
  // Real tokens have unique names, so the order by name is total: a state's tokens are sorted by
  // their rank in it, and a set is found by its ranks before any of its text is made.
  const std::uint32_t count = tokens->tokens.count();
  std::vector<std::uint32_t> by_name;  // token indices of the real terminals, in name order
  for (std::uint32_t k = 0; k < count; ++k) {
    const token* t = token_of_index(k);
    if (t->terminal && t->real && t != tokens->recover) by_name.push_back(k);
  }
  std::sort(by_name.begin(), by_name.end(),
            [&](std::uint32_t x, std::uint32_t y) { return token_of_index(x)->name < token_of_index(y)->name; });
  std::vector<std::uint32_t> rank(count, ~0u);
  for (std::uint32_t r = 0; r < by_name.size(); ++r) rank[by_name[r]] = r;
  // A state's tokens gather as a bit set of ranks, which reads out in rank order.
  std::vector<std::uint64_t> taken((by_name.size() + 63) / 64, 0);
  std::vector<std::uint32_t> ranks;
  for (state* s : states) {
    auto take = [&](std::uint32_t k) {
      const std::uint32_t r = rank[k];
      if (r != ~0u) taken[r >> 6] |= std::uint64_t{1} << (r & 63);
    };
    if (s->pinned) {
      for (std::size_t i = 0; i < s->items.size(); ++i)
        if (!s->lost_count(i)) take(cursor_token_index(s->items[i]));
    } else {
      // In a canonical state every token that an item acts on keeps one item that lost no
      // conflict (the one left live), so the tokens are those of the transitions and of the
      // live reductions.
      // A shift that lost (marked no_shift among the reductions) leaves its token to the
      // reduction that won; when nothing won (nonassoc precedence) the token goes.
      for (std::uint64_t t : s->transitions) {
        const std::uint32_t k = static_cast<std::uint32_t>(t >> 32);
        bool lost = false;
        for (std::uint64_t r : s->live_reductions)
          lost |= (r >> 32) == k && static_cast<std::uint32_t>(r) == state::no_shift;
        if (!lost) take(k);
      }
      for (std::uint64_t r : s->live_reductions)
        if (static_cast<std::uint32_t>(r) != state::no_shift) take(static_cast<std::uint32_t>(r >> 32));
    }
    ranks.clear();
    for (std::size_t w = 0; w < taken.size(); ++w) {
      for (std::uint64_t bits = taken[w]; bits; bits &= bits - 1)
        ranks.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
      taken[w] = 0;
    }
    std::unique_ptr<input_token_set>& set = input_sets_[ranks];
    if (!set) {
      set.reset(new input_token_set);
      for (std::uint32_t r : ranks) {
        token* t = token_of_index(by_name[r]);
        set->tokens.append(t);
        if (!set->signature.empty()) set->signature += '.';
        set->signature += std::to_string(t->id);
      }
    }
    s->inputs = set.get();
  }
}
