#include "regex/dfa_shared.h"

#include <algorithm>

#include "regex/dfa_duplicates.h"
#include "regex/nfa_index.h"

namespace {

// The states of one build in walk order, their transitions by runs over local positions (-1
// none), as dfa_duplicates::merge_in_order takes them. Runs of a state stay in canonical form
// (adjacent targets differ), so equal transition functions have equal runs.
struct compact_states {
  struct run {
    int begin;
    int target;
  };
  std::vector<int> match;
  std::vector<std::uint32_t> begin, end;  // runs of state i: runs[begin[i], end[i])
  std::vector<run> runs;

  std::size_t size() const { return match.size(); }
  std::size_t hash(std::size_t i) const {
    std::uint64_t h = static_cast<std::uint64_t>(match[i]) * 0x9E3779B97F4A7C15ull;
    for (std::uint32_t k = begin[i]; k < end[i]; ++k)
      h = (h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(runs[k].target)) << 9 ^
                static_cast<std::uint64_t>(runs[k].begin))) * 0x100000001b3ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
  }
  bool same(std::size_t i, std::size_t j) const {
    if (match[i] != match[j] || end[i] - begin[i] != end[j] - begin[j]) return false;
    for (std::uint32_t a = begin[i], b = begin[j]; a < end[i]; ++a, ++b)
      if (runs[a].begin != runs[b].begin || runs[a].target != runs[b].target) return false;
    return true;
  }
  template <class F>
  void targets(std::size_t i, F f) const {
    for (std::uint32_t k = begin[i]; k < end[i]; ++k)
      if (runs[k].target >= 0) f(static_cast<std::size_t>(runs[k].target));
  }
  bool redirect(std::size_t p, std::size_t from, std::size_t to) {
    bool changed = false;
    for (std::uint32_t k = begin[p]; k < end[p]; ++k)
      if (runs[k].target == static_cast<int>(from)) {
        runs[k].target = static_cast<int>(to);
        changed = true;
      }
    if (!changed) return false;
    // Neighbours that now lead to the same state become one run.
    std::uint32_t out = begin[p];
    for (std::uint32_t k = begin[p] + 1; k < end[p]; ++k)
      if (runs[k].target != runs[out].target) runs[++out] = runs[k];
    end[p] = out + 1;
    return true;
  }
  void removed(std::size_t) const {}
};

// Which states are reachable from position 0.
std::vector<char> reachable(const compact_states& states, std::vector<int>& pending) {
  std::vector<char> marked(states.size(), 0);
  pending.assign(1, 0);
  marked[0] = 1;
  while (!pending.empty()) {
    const std::size_t s = static_cast<std::size_t>(pending.back());
    pending.pop_back();
    states.targets(s, [&](std::size_t t) {
      if (marked[t]) return;
      marked[t] = 1;
      pending.push_back(static_cast<int>(t));
    });
  }
  return marked;
}

}  // namespace

std::size_t shared_dfa_builder::node_set_hash::operator()(const node_set& s) const {
  std::size_t h = s.size();
  for (const int i : s) h = (h ^ static_cast<std::size_t>(i)) * 0x100000001b3ull;
  return h;
}

shared_dfa_builder::shared_dfa_builder(const regex& source)
    : source_(source), nfa_(source.index()), max_states_(source.options().max_states) {
  usable_ = !nfa_.has_sol && source.options().debug_level == 0;
  class_ranges_.resize(static_cast<std::size_t>(nfa_.class_count));
  for (int c = 0; c < 256; ++c) {
    std::vector<std::pair<int, int>>& ranges = class_ranges_[nfa_.class_of[c]];
    if (!ranges.empty() && ranges.back().second == c) {
      ranges.back().second = c + 1;
    } else {
      ranges.emplace_back(c, c + 1);
    }
  }
  buckets_.resize(static_cast<std::size_t>(nfa_.class_count));
}

shared_dfa_builder::~shared_dfa_builder() = default;

int shared_dfa_builder::intern_scratch() {
  const auto found = ids_.find(scratch_);
  if (found != ids_.end()) return found->second;
  const int id = static_cast<int>(sets_.size());
  const auto added = ids_.emplace(scratch_, id).first;
  sets_.push_back(&added->first);
  set_record r;
  r.matches_begin = static_cast<std::uint32_t>(match_pool_.size());
  for (const int i : scratch_) {
    const int m = nfa_.nodes[static_cast<std::size_t>(i)]->match;
    if (m) match_pool_.push_back(m);
  }
  const auto first = match_pool_.begin() + r.matches_begin;
  std::sort(first, match_pool_.end());
  match_pool_.erase(std::unique(first, match_pool_.end()), match_pool_.end());
  r.matches_end = static_cast<std::uint32_t>(match_pool_.size());
  r.match = r.matches_end > r.matches_begin ? match_pool_[r.matches_begin] : 0;
  records_.push_back(r);
  mark_.push_back(0);
  position_.push_back(0);
  return id;
}

void shared_dfa_builder::closure_into(const std::vector<int>& roots, int mode, const node_set* extra) {
  scratch_.clear();
  for (const int r : roots) {
    const std::vector<int>& c = nfa_.closure_of(r, mode);
    scratch_.insert(scratch_.end(), c.begin(), c.end());
  }
  if (extra) scratch_.insert(scratch_.end(), extra->begin(), extra->end());
  if (roots.size() + (extra ? 1 : 0) > 1) {
    std::sort(scratch_.begin(), scratch_.end());
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
  }
}

int shared_dfa_builder::successor(const std::vector<int>& roots, int mode) {
  closure_into(roots, mode, nullptr);
  return scratch_.empty() ? -1 : intern_scratch();
}

void shared_dfa_builder::expand(int id) {
  // As closing a state without SOL: per byte class the closure (SOL does not hold) of the
  // targets of the nodes taking it; EOL to the closure of the EOL targets joined by
  // everything else the state holds.
  touched_.clear();
  eol_targets_.clear();
  for (const int position : *sets_[static_cast<std::size_t>(id)]) {
    const nfa_node* n = nfa_.nodes[static_cast<std::size_t>(position)];
    if (!n->labelled() || n->next == nfa_unassigned()) continue;
    const std::size_t i = static_cast<std::size_t>(position);
    for (int k = nfa_.label_begin[i]; k < nfa_.label_begin[i + 1]; ++k) {
      const std::uint8_t c = nfa_.label_classes[static_cast<std::size_t>(k)];
      std::vector<int>& bucket = buckets_[c];
      if (bucket.empty()) touched_.push_back(c);
      bucket.push_back(n->next->index);
    }
    if (n->eol == '$') eol_targets_.push_back(n->next->index);
  }
  spans_.clear();
  for (const int k : touched_) {
    std::vector<int>& bucket = buckets_[static_cast<std::size_t>(k)];
    const int target = successor(bucket, 0);
    bucket.clear();
    if (target < 0) continue;
    for (const auto& range : class_ranges_[static_cast<std::size_t>(k)]) spans_.push_back({range.first, range.second, target});
  }
  int eol = -1;
  if (!eol_targets_.empty()) {
    closure_into(eol_targets_, 2, nullptr);
    if (!scratch_.empty()) {
      roots_ = eol_targets_;
      for (const int position : *sets_[static_cast<std::size_t>(id)])
        if (nfa_.nodes[static_cast<std::size_t>(position)]->eol != '$') roots_.push_back(position);
      eol = successor(roots_, 2);
    }
  }
  std::sort(spans_.begin(), spans_.end(), [](const span& a, const span& b) { return a.first < b.first; });
  set_record& r = records_[static_cast<std::size_t>(id)];
  r.runs_begin = static_cast<std::uint32_t>(run_pool_.size());
  auto add = [this, &r](int begin, int target) {
    if (run_pool_.size() > r.runs_begin && run_pool_.back().target == target) return;
    run_pool_.push_back({begin, target});
  };
  int covered = 0;
  for (const span& s : spans_) {
    if (s.first > covered) add(covered, -1);
    add(s.first, s.target);
    covered = s.end;
  }
  add(covered, -1);  // up to SOL, which no node carries
  add(regex_eol, eol);
  r.runs_end = static_cast<std::uint32_t>(run_pool_.size());
  r.expanded = true;
  // The content: the match and the transitions, which decide whether two states are equal.
  content_key_.assign(1, r.match);
  for (std::uint32_t k = r.runs_begin; k < r.runs_end; ++k) {
    if (run_pool_[k].target >= 0) r.has_transitions = true;
    content_key_.push_back(run_pool_[k].begin);
    content_key_.push_back(run_pool_[k].target);
  }
  r.content = contents_.try_emplace(content_key_, static_cast<int>(contents_.size())).first->second;
  if (content_mark_.size() < contents_.size()) content_mark_.resize(contents_.size(), 0);
}

bool shared_dfa_builder::walk(int start, std::size_t limit) {
  // The walk that compression starts with (from the start, each state before its targets,
  // targets in symbol order), over set ids; it reaches exactly the states a construction
  // makes.
  const unsigned stamp = ++stamp_;
  walk_.clear();
  pending_.assign(1, start);
  while (!pending_.empty()) {
    const int s = pending_.back();
    pending_.pop_back();
    if (mark_[static_cast<std::size_t>(s)] == stamp) continue;
    mark_[static_cast<std::size_t>(s)] = stamp;
    if (walk_.size() == limit) {
      walk_.clear();
      return false;
    }
    position_[static_cast<std::size_t>(s)] = static_cast<int>(walk_.size());
    walk_.push_back(s);
    if (!records_[static_cast<std::size_t>(s)].expanded) expand(s);
    const set_record& r = records_[static_cast<std::size_t>(s)];
    int pushed = -1;
    for (std::uint32_t k = r.runs_end; k-- > r.runs_begin;) {
      const int t = run_pool_[k].target;
      if (t < 0 || t == pushed || mark_[static_cast<std::size_t>(t)] == stamp) continue;
      pending_.push_back(t);
      pushed = t;
    }
  }
  return true;
}

bool shared_dfa_builder::build(const std::vector<int>& matches, int error_token, packed_lexer_block& out) {
  std::vector<int>& roots = start_roots_;
  node_set& extra = start_extra_;
  if (!source_.start_over(matches, roots, extra)) return false;
  walk_.clear();
  if (roots.empty()) {  // no DFA, no rows
    rows_.clear();
    write_rows(out, error_token, [](std::size_t, auto) {});
    return true;
  }
  closure_into(roots, 0, &extra);
  // A construction makes one state more than it reaches: the SOL start that equals the start.
  if (!walk(intern_scratch(), static_cast<std::size_t>(max_states_) - 1)) return false;

  const std::size_t n = walk_.size();
  match_.resize(n);
  has_transitions_.resize(n);
  bool duplicates = false;
  const unsigned stamp = ++content_stamp_;
  for (std::size_t i = 0; i < n; ++i) {
    const set_record& r = records_[static_cast<std::size_t>(walk_[i])];
    match_[i] = r.match;
    has_transitions_[i] = r.has_transitions;
    // Two states can only merge when some two have equal content from the start, which is
    // the same in terms of sets.
    unsigned& mark = content_mark_[static_cast<std::size_t>(r.content)];
    if (mark == stamp) duplicates = true;
    mark = stamp;
  }
  if (!duplicates) {
    // Every state stays and is reachable: the rows are those of the walk.
    rows_.assign(1, 0);
    for (std::size_t i = 1; i < n; ++i)
      if (has_transitions_[i]) rows_.push_back(static_cast<int>(i));
    write_rows(out, error_token, [this](std::size_t i, auto f) {
      const set_record& r = records_[static_cast<std::size_t>(walk_[i])];
      for (std::uint32_t k = r.runs_begin; k < r.runs_end; ++k) {
        const int t = run_pool_[k].target;
        f(run_pool_[k].begin, t < 0 ? -1 : position_[static_cast<std::size_t>(t)]);
      }
    });
    return true;
  }

  // The compact states in walk order, then the duplicate merge of dfa_compress.
  compact_states states;
  states.match = match_;
  states.begin.resize(n);
  states.end.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const set_record& r = records_[static_cast<std::size_t>(walk_[i])];
    states.begin[i] = static_cast<std::uint32_t>(states.runs.size());
    for (std::uint32_t k = r.runs_begin; k < r.runs_end; ++k) {
      const int t = run_pool_[k].target;
      states.runs.push_back({run_pool_[k].begin, t < 0 ? -1 : position_[static_cast<std::size_t>(t)]});
    }
    states.end[i] = static_cast<std::uint32_t>(states.runs.size());
  }
  const std::vector<bool> alive = dfa_duplicates::merge_in_order(states);
  // The start, then the reachable states with transitions in the order compression left
  // them (walk order).
  const std::vector<char> reached = reachable(states, pending_);
  rows_.assign(1, 0);
  for (std::size_t i = 1; i < n; ++i)
    if (alive[i] && reached[i] && has_transitions_[i]) rows_.push_back(static_cast<int>(i));
  write_rows(out, error_token, [&states](std::size_t i, auto f) {
    for (std::uint32_t k = states.begin[i]; k < states.end[i]; ++k) f(states.runs[k].begin, states.runs[k].target);
  });
  return true;
}

template <class Runs>
void shared_dfa_builder::write_rows(packed_lexer_block& out, int error_token, Runs runs_of) {
  // As dfa_stream_packed: a transition to a state with a row is that row, to one without it
  // is the state's match, negated; a run starts wherever the row's value changes. The
  // blocks stay until the lexers are merged, so each takes only the room it needs.
  row_of_.assign(walk_.size(), 0);
  for (std::size_t r = 0; r < rows_.size(); ++r) row_of_[static_cast<std::size_t>(rows_[r])] = static_cast<int>(r + 1);
  const std::size_t row_count = rows_.size();
  out = packed_lexer_block();
  out.max_states = static_cast<int>(row_count) + 1;
  out.state_match.assign(row_count + 1, 0);
  out.state_match[0] = error_token;
  out.row_runs.reserve(row_count + 2);
  out.row_runs.push_back(0);  // row 0: no runs
  runs_.clear();
  for (const int s : rows_) {
    const std::size_t i = static_cast<std::size_t>(s);
    out.row_runs.push_back(static_cast<std::uint32_t>(runs_.size()));
    out.state_match[static_cast<std::size_t>(row_of_[i])] = match_[i];
    int current = 0;
    runs_of(i, [&](int begin, int t) {
      const std::size_t ti = static_cast<std::size_t>(t);
      const int value = t < 0 ? 0 : has_transitions_[ti] ? row_of_[ti] : -match_[ti];
      if (value != current) {
        runs_.push_back({static_cast<std::uint16_t>(begin), value});
        current = value;
      }
    });
  }
  out.row_runs.push_back(static_cast<std::uint32_t>(runs_.size()));
  out.runs.assign(runs_.begin(), runs_.end());
}

bool shared_dfa_builder::every_match_wins(const std::vector<int>& matches) {
  const unsigned stamp = ++content_stamp_;
  for (const int s : walk_) {
    const std::size_t m = static_cast<std::size_t>(records_[static_cast<std::size_t>(s)].match);
    if (m >= winner_mark_.size()) winner_mark_.resize(m + 1, 0);
    winner_mark_[m] = stamp;
  }
  for (const int m : matches)
    if (static_cast<std::size_t>(m) >= winner_mark_.size() || winner_mark_[static_cast<std::size_t>(m)] != stamp)
      return false;
  return true;
}

void shared_dfa_builder::records(std::vector<dfa_match_record>& out) const {
  out.clear();
  out.reserve(walk_.size());
  for (const int s : walk_) {
    const set_record& r = records_[static_cast<std::size_t>(s)];
    out.push_back({r.match, std::vector<int>(match_pool_.begin() + r.matches_begin, match_pool_.begin() + r.matches_end)});
  }
}
