/*
 * Turns conflicting pairs of items into blocks of text with examples. For a pair it finds a prefix
 * that reaches the state, lets both actions work on it and take the clash token, then looks for
 * one continuation that both parsers accept. Failing that, it completes each parser alone, or
 * shows the two canonical states behind a merge. The grammar and state tables are built once and
 * shared by the pairs, while trees and frames belong to one pair. The searches run against clock
 * limits, so a pair gets its block even when nothing is found.
 */
#include "automaton/counterexample.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "automaton/counterexample_search.h"
#include "support/text.h"

using namespace counterexample_search;

// A pair reached after the time has run out keeps the default kind, and its text holds just the
// heading and the two items. The productions in the pairs must come from the same view v: they are
// looked up by pointer, and at() throws for one that the index does not hold.
std::vector<explained_pair> explain_pairs(const automaton_view& v, const std::vector<conflict_pair>& pairs,
                                          const explain_settings& settings) {
  std::vector<explained_pair> out;
  if (pairs.empty()) return out;
  const grammar_index g(v);
  // state_path indexes moves by state and fills the entries as it goes, so the table needs its
  // full size before the first search.
  g.moves.resize(v.states.size());
  states_index si(v, g);
  // a tenth of the bound is kept for what follows the searches (the texts, freeing their tables)
  const steady::time_point end = settings.start + std::chrono::microseconds(static_cast<long long>(settings.seconds * 0.9e6));
  bool over = false;
  std::unordered_map<int, prefix_path> shortest;  // per state: the shortest way over the transitions
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const conflict_pair& cp = pairs[k];
    explained_pair e;
    const view_state& s = v.states[static_cast<std::size_t>(cp.state)];
    const view_item& a = cp.a;
    const view_item& b = cp.b;
    std::string& text = e.text;
    text += strf("%s conflict in state %d on %s", b.completed ? "reduce-reduce" : "shift-reduce", s.number,
                 quoted_symbol(cp.on).c_str());
    if (cp.reported_number != s.number) text += strf(" (reported as state %d before renumbering)", cp.reported_number);
    if (cp.states.size() > 1) {
      text += strf(" (the same in %zu states:", cp.states.size());
      for (std::size_t i = 0; i < cp.states.size() && i < 12; ++i)
        text += strf(" %d", v.states[static_cast<std::size_t>(cp.states[i])].number);
      if (cp.states.size() > 12) text += " ...";
      text += ")";
    }
    text += "\n";
    text += production_place(*a.prod, settings.grammar_file) + "reduce " + quoted_item(v, a) + "\n";
    text += production_place(*b.prod, settings.grammar_file) + (b.completed ? "reduce " : "shift  ") +
            quoted_item(v, b) + "\n";
    if (!over && steady::now() >= end) over = true;
    if (over) {
      out.push_back(std::move(e));
      continue;
    }
    // each search gets an even share of what is left, at least a tenth of a second
    const auto left = end - steady::now();
    // Example: with 4.5 s left and 3 pairs to go, this pair gets 1.5 s. The divisor stops at 50,
    // so 200 pairs would give 90 ms, which is raised to 100 ms. Raised shares can add up to more
    // than is left, which is why own_end is cut at the common end.
    const auto share = std::max<steady::duration>(left / static_cast<long>(std::min<std::size_t>(pairs.size() - k, 50)),
                                                  std::chrono::milliseconds(100));
    const steady::time_point own_end = std::min(end, steady::now() + share);
    const int token = g.sym(cp.on);
    const int pa = g.prod_of.at(a.prod), pb = g.prod_of.at(b.prod);
    prefix_path path;
    // Tries the cheap way first: the state's shortest path, which will do if the item has the
    // lookahead at its end. Otherwise a search over all states follows, and in a merged automaton
    // that one may stop at any state with the same kernel.
    auto find_path = [&](int p, int d, prefix_path& found) {
      auto known = shortest.find(cp.state);
      if (known == shortest.end()) {
        prefix_path sp;
        // A failure is stored as an empty path, so later pairs in this state go straight to the
        // wider search.
        if (!state_path(v, g, cp.state, own_end, sp)) sp.states.clear();
        known = shortest.emplace(cp.state, sp).first;
      }
      if (!known->second.states.empty() && lookahead_path(si, g, cp.state, p, d, token, own_end, found, &known->second))
        return true;
      found = prefix_path();
      return lookahead_path(si, g, cp.state, p, d, token, own_end, found, nullptr, v.merged);
    };
    if (!find_path(pa, a.dot, path)) {
      e.kind = explained_pair::no_example;
      text += "  no way to the state with this lookahead was found within the bound\n";
      out.push_back(std::move(e));
      continue;
    }
    // This dot position lies past the last place symbols_text can mark, so the path is printed
    // without a dot.
    text += "  reaches the state: " + symbols_text(g, path.symbols, path.symbols.size() + 1) + "\n";
    if (path.states.back() != cp.state)
      text += strf("  (after merging, this way leads to state %d, which has the same items)\n",
                   v.states[static_cast<std::size_t>(path.states.back())].number);
    parsers ps(si, g);
    ps.loose = v.merged;
    // Collects one parser's frames after it has taken its action on the prefix and then the clash
    // token. A shift item follows the token's transition directly; a reduction is carried out
    // first and the token shifted after it. An empty result means that the action cannot take the
    // token after this prefix.
    auto first_after = [&](const prefix_path& on, const view_item& it, int p, std::vector<int>& into) {
      const int base = ps.bottom(on);
      if (!it.completed) {
        const int to = si.go(on.states.back(), token);
        if (to >= 0) into.push_back(ps.push(base, to, ps.leaf(token)));
        return;
      }
      int accepted = -1;
      const int reduced = ps.reduce(base, p, accepted);
      if (reduced >= 0) ps.shift(reduced, token, into);
    };
    std::vector<int> first1, first2;
    first_after(path, a, pa, first1);
    first_after(path, b, pb, first2);
    const std::string name1 = "reduce " + std::to_string(a.prod->id);
    const std::string name2 = (b.completed ? "reduce " : "shift ") + std::to_string(b.prod->id);
    // The extra column leaves at least one space after either name: "reduce 12" gets 1, "shift 7"
    // beside it gets 3.
    const std::size_t width = std::max(name1.size(), name2.size()) + 1;
    auto label = [&](const std::string& n) { return "    " + n + ":" + std::string(width - n.size(), ' '); };
    // Writes the symbols as words into e.input, with a "." before the words of syms[before]. The
    // place is counted in words, not symbols: if the first symbol yields two words and before is
    // 1, the dot goes in at word 2. When a symbol has no yield, the result is false and e.input
    // stays as it was.
    auto input_of = [&](const std::vector<int>& syms, std::size_t before) {
      std::vector<std::string> words;
      int count_before = -1;
      for (std::size_t i = 0; i < syms.size(); ++i) {
        if (i == before) count_before = static_cast<int>(words.size());
        if (!g.yield(syms[i], words)) return false;
      }
      if (count_before < 0) count_before = static_cast<int>(words.size());
      words.insert(words.begin() + count_before, ".");
      std::string joined;
      for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
      e.input = joined;
      e.input_before = count_before;
      return true;
    };
    if (first2.empty() && b.completed) {
      // the second reduction does not take the token after this prefix: try its own way
      prefix_path other;
      std::vector<int> f1, f2;
      if (find_path(pb, b.dot, other)) {
        first_after(other, a, pa, f1);
        first_after(other, b, pb, f2);
      }
      // Not a product of merging if the first reduction also works after the second one's prefix,
      // if no working prefix was found for the second, or if no states were merged. The path and
      // both frame lists change together, because the later steps take the frames as continuing
      // this very path.
      if (!f1.empty() || f2.empty() || !v.merged) {
        if (!f2.empty()) {
          path = other;
          first1 = f1;
          first2 = f2;
          text += "  (the second reduction: reaches the state: " +
                  symbols_text(g, path.symbols, path.symbols.size() + 1) + ")\n";
        }
      } else {
        e.kind = explained_pair::merge_made;
        text += "  made by merging: the two reductions take " + quoted_symbol(cp.on) +
                " after different prefixes, in two canonical states with the same items\n";
        auto canonical = [&](const char* name, const prefix_path& on, const production* p) {
          text += strf("  %s canonical state: %s\n", name, canonical_kernel(g, on.symbols).c_str());
          text += "    reached by " + symbols_text(g, on.symbols, on.symbols.size()) + " " + quoted_symbol(cp.on) +
                  "  (reduce " + std::to_string(p->id) + ")\n";
        };
        canonical("first", path, a.prod);
        canonical("second", other, b.prod);
        // input_of writes into e.input, so the second prefix goes first and its result is copied
        // out before the first prefix can overwrite it.
        std::vector<int> syms = other.symbols;
        syms.push_back(token);
        if (input_of(syms, other.symbols.size())) e.input_second = e.input;
        syms = path.symbols;
        syms.push_back(token);
        if (input_of(syms, path.symbols.size())) text += "  input: " + e.input + "\n";
        if (!e.input_second.empty()) text += "  input: " + e.input_second + "\n";
        text += "  hint: the grammar is LR(1) here; build without -l, or with -ll to keep such states apart\n";
        out.push_back(std::move(e));
        continue;
      }
    }
    search_result found;
    if (token == g.sym(v.eos)) {
      // the end of the input: both actions must lead to acceptance right there
      auto accepted_after = [&](const view_item& it, int p) {
        const int base = ps.bottom(path);
        if (!it.completed) return -1;
        int accepted = -1;
        const int reduced = ps.reduce(base, p, accepted);
        if (accepted >= 0) return accepted;
        return reduced >= 0 ? ps.accept(reduced) : -1;
      };
      found.tree1 = accepted_after(a, pa);
      found.tree2 = accepted_after(b, pb);
      found.found = found.tree1 >= 0 && found.tree2 >= 0;
    } else if (!first1.empty() && !first2.empty()) {
      // the unifying search may take most of the share; the two completions need the rest
      const steady::time_point now = steady::now();
      // Example: with 1 s of the share left, unify gets 0.6 s. If it uses that up, the first
      // completion gets half of the other 0.4 s and the second runs on to own_end.
      found = unify(ps, g, first1, first2, token, now + (own_end - now) * 3 / 5);
    }
    if (found.found) {
      e.kind = explained_pair::unifying;
      // where the two trees part: below the common outer part, the smallest node that differs
      int n1 = found.tree1, n2 = found.tree2;
      std::size_t offset = 0;
      const std::size_t dot = path.symbols.size();
      // Walks down both trees in step while the nodes have the same production and their children
      // cover equally many leaves; otherwise one offset could not serve both trees. offset counts
      // the leaves left of the current nodes. Example: children with 2, 1 and 3 leaves, only the
      // third differing: the walk enters the third, offset grows by 3, and a dot at 4 is shown at
      // 1.
      for (;;) {
        const tree_node& x = ps.nodes[static_cast<std::size_t>(n1)];
        const tree_node& y = ps.nodes[static_cast<std::size_t>(n2)];
        if (x.prod != y.prod || x.kids.size() != y.kids.size()) break;
        int differing = -1;
        std::size_t at = offset, differing_at = 0;
        bool spans = true;
        for (std::size_t i = 0; i < x.kids.size(); ++i) {
          const std::size_t lx = leaf_count(ps, x.kids[i]), ly = leaf_count(ps, y.kids[i]);
          spans = spans && lx == ly;
          if (!same_tree(ps, x.kids[i], y.kids[i])) {
            differing = differing < 0 ? static_cast<int>(i) : -2;
            differing_at = at;
          }
          at += lx;
        }
        if (!spans || differing < 0) break;
        n1 = x.kids[static_cast<std::size_t>(differing)];
        n2 = y.kids[static_cast<std::size_t>(differing)];
        offset = differing_at;
      }
      std::vector<int> example;
      leaves(ps, n1, example);
      text += "  unifying example: " + symbols_text(g, example, dot - offset) + "\n";
      const std::string t1 = tree_text(ps, g, n1, dot - offset), t2 = tree_text(ps, g, n2, dot - offset);
      text += label(name1) + t1 + "\n" + label(name2) + t2 + "\n";
      std::vector<int> whole;
      leaves(ps, found.tree1, whole);
      if (input_of(whole, dot)) text += "  input: " + e.input + "\n";
      text += "  hint: the grammar is ambiguous: one sentence form, two derivations\n";
      out.push_back(std::move(e));
      continue;
    }
    e.kind = explained_pair::non_unifying;
    int tree1 = -1, tree2 = -1;
    std::vector<int> after1, after2;
    const steady::time_point now = steady::now();
    const bool c1 = !first1.empty() && complete(ps, g, first1, token, now + (own_end - now) / 2, tree1, after1);
    const bool c2 = !first2.empty() && complete(ps, g, first2, token, own_end, tree2, after2);
    text += "  no unifying example within the bound (non-unifying):\n";
    const std::size_t dot = path.symbols.size();
    auto show = [&](bool done, int tree, const std::string& name) {
      if (!done) {
        text += label(name) + "(not completed within the bound)\n";
        return;
      }
      std::vector<int> syms;
      leaves(ps, tree, syms);
      const std::string t = tree_text(ps, g, tree, dot);
      text += label(name) + symbols_text(g, syms, dot) + "\n" + std::string(label(name).size(), ' ') + t + "\n";
    };
    show(c1, tree1, name1);
    show(c2, tree2, name2);
    // The text gets a line for each completed tree that has an input, while e.input and
    // e.input_before keep the values of the last call that succeeded.
    for (const auto& [done, tree] : {std::make_pair(c1, tree1), std::make_pair(c2, tree2)}) {
      if (!done) continue;
      std::vector<int> syms;
      leaves(ps, tree, syms);
      if (input_of(syms, dot)) text += "  input: " + e.input + "\n";
    }
    text += "  hint: the two derivations part after " + quoted_symbol(cp.on) +
            ": the grammar may need more than one token of lookahead here\n";
    out.push_back(std::move(e));
  }
  return out;
}
