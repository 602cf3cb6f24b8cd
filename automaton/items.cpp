// Item identities: the dense numbering of the grammar that makes an item one 32-bit number,
// the decoding of that number, and adding an item to a state through the same-item index (a
// stamp array over item cores, so that adding costs O(1) and a state never holds two items of
// one core).
#include <algorithm>
#include <cstddef>

#include "automaton/interning.h"
#include "automaton/kernel_index.h"
#include "automaton/precedence.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"

// Numbers nothing yet: index_grammar must run before any identity is made.
automaton::automaton(const ordered_grammar& grammar)
    : grammar_(grammar), id_maps_(new identity_maps), conflict_pairs_(new pair_set), memo_(new closure_memo),
      kernels_(new kernel_index) {}
// Defined here because the owned helper types are complete only after interning.h, which itself
// includes automaton.h.
automaton::~automaton() = default;

// The precedence pointer is borrowed from the grammar and is null when there are no rules.
void automaton::take_grammar() {
  number(grammar_);
  precedence_ = grammar_.precedence.get();
}

// ---------------------------------------------------------------------------------------------
// Grammar numbering

void automaton::index_grammar() {
  take_grammar();
  // the memo keys multiply positions, productions and lookaheads in 64 bits
  const long double key_range = static_cast<long double>(pos_.size()) * (prod_.size() + 1) * (nla_ + 1);
  // The smallest width that holds every scope index: 1 scope needs 0 bits, 5 scopes need 3 bits
  // and the mask 7.
  scope_bits_ = 0;
  while ((1u << scope_bits_) < nscopes_) ++scope_bits_;
  scope_mask_ = (1u << scope_bits_) - 1;
  // The bound lies just under 2^64, so keys neither wrap nor reach ~0, which id_map reserves for
  // an empty slot.
  if (key_range >= 1.8e19L || scope_bits_ >= 29)
    throw_exception("grammar too large for the automaton: %u productions, %u positions, %u terminals, %u scopes",
                    static_cast<unsigned>(prod_.size()), static_cast<unsigned>(pos_.size()),
                    static_cast<unsigned>(nla_), static_cast<unsigned>(nscopes_));
  token_stamp_.assign(token_index_.size(), 0);
  token_last_.assign(token_index_.size(), 0);
  token_mark_ = 0;
  cores_.clear();
  core_steps_.clear();
  quoted_dotted_.clear();
  core_group_.clear();
  id_maps_.reset(new identity_maps);
  // a direct table of cores where (position, lookahead) pairs are few enough, else the map
  const std::uint64_t pairs = static_cast<std::uint64_t>(pos_.size()) * nla_;
  // An empty table is also the signal that sends make_identity to the map.
  core_table_.assign(pairs <= direct_core_limit ? pairs : 0, id_map::none);
  core_index_.clear();
  memo_->null_index = ~0u;
  memo_->first_cursor.clear();
  for (std::uint32_t k = 0; k < prod_.size(); ++k) memo_->first_cursor.push_back(skip_nulls(k, 1));
  visited_stamp_.assign(pos_.size(), 0);
  stamp_ = 0;
  visited_mark_ = 0;
  // Forces the next index_state to index afresh, since the core numbers start over.
  indexed_ = nullptr;
}

// Packs a core, the number of a (position, lookahead) pair, above the scope bits. With nla_ 10,
// position 4 and lookahead 3 the key is 43; if that is core 6, then with 2 scope bits and scope 1
// the identity is 6 * 4 + 1 = 25. Cores are numbered in the order they are first asked for.
std::uint32_t automaton::make_identity(std::uint32_t prod, std::uint32_t cursor, std::uint32_t la,
                                       std::uint32_t scope) {
  const std::uint32_t pos = pos_index(prod, cursor);
  const std::uint64_t core_key = static_cast<std::uint64_t>(pos) * nla_ + la;
  std::uint32_t core = core_table_.empty() ? id_maps_->cores.find(core_key) : core_table_[core_key];
  // The scope bits come out of the 29: with 3 of them, 2^26 cores fit.
  if (core == id_map::none) {
    // an item keeps its identity in 29 bits beside its three flags
    if (cores_.size() >= ((1u << 29) >> scope_bits_))
      throw_exception("automaton too large: more than %u distinct items", (1u << 29) >> scope_bits_);
    core = static_cast<std::uint32_t>(cores_.size());
    if (core_table_.empty())
      id_maps_->cores.insert(core_key, core);
    else
      core_table_[core_key] = core;
    // cores_, core_steps_, core_group_ and core_index_ are all indexed by core, so they must grow
    // together.
    cores_.push_back(core_info{pos, la});
    const position& at = pos_[pos];
    // A completed item acts on its lookahead; the flag keeps that apart from a shift of the same
    // token.
    core_steps_.push_back(core_step{at.at ? at.at_index : (la_token_index_[la] | completed_flag)});
    // number() emptied the lists of the terminals, so only a dot before a non-terminal with
    // productions leaves a group to find.
    core_group_.push_back(at.at && !prods_of_lhs_[at.at_index].empty() ? no_group : nothing_to_close);
    core_index_.emplace_back();
  }
  return (core << scope_bits_) | scope;
}

// Stores the successor core with the item's core, without a scope, so that it serves every scope.
// The item must not be completed: one cursor further would index the next production's positions.
std::uint32_t automaton::new_shifted_identity(const item& it, std::uint32_t scope) {
  const std::uint32_t core = core_of(it);
  const position& at = pos_[cores_[core].pos];
  const std::uint32_t next = make_identity(at.prod, skip_nulls(at.prod, at.cursor + 1), cores_[core].la, 0);
  // Indexed afresh after make_identity, which may have grown core_steps_ and moved its elements.
  core_steps_[core].shifted = next >> scope_bits_;
  return (core_steps_[core].shifted << scope_bits_) | scope;
}

item_fields automaton::fields(const item& it) const {
  const core_info& d = cores_[core_of(it)];
  const position& pos = pos_[d.pos];
  item_fields f;
  f.production = prod_[pos.prod];
  f.cursor = static_cast<std::int32_t>(pos.cursor);
  f.lookahead = la_token_[d.la];
  f.scope = scope_token_[scope_of(it)];
  f.completed = pos.at == nullptr;
  // A completed item has no token at the dot, so the lookahead it reduces on stands in.
  f.cursor_token = f.completed ? f.lookahead : pos.at;
  return f;
}
production* automaton::item_production(const item& it) const { return prod_[pos_[pos_index_of(it)].prod]; }
std::int32_t automaton::item_cursor(const item& it) const {
  return static_cast<std::int32_t>(pos_[pos_index_of(it)].cursor);
}
token* automaton::item_lookahead(const item& it) const { return la_token_[la_of(it)]; }
token* automaton::item_scope(const item& it) const { return scope_token_[scope_of(it)]; }
token* automaton::item_cursor_token(const item& it) const {
  token* at = pos_[pos_index_of(it)].at;
  return at ? at : item_lookahead(it);
}
// successor holds the serial plus one, so that 0 can mean none: 3 leads to by_serial_[2].
state* automaton::item_successor(const item& it) const {
  return it.successor ? by_serial_[it.successor - 1].get() : nullptr;
}

// A scoped production uses the scope of its own left-hand side; others pass on the scope the item
// carries.
std::uint32_t automaton::effective_scope(const item& it) const {
  const std::uint32_t prod = pos_[pos_index_of(it)].prod;
  return prod_scope_[prod] != ~0u ? prod_scope_[prod] : scope_of(it);
}


// When the counter wraps, marks left from earlier closures could match again, so both arrays are
// zeroed and 0 is skipped.
std::uint32_t automaton::new_closure_mark() {
  if (++closure_mark_ == 0) {
    std::fill(memo_->item_run_mark.begin(), memo_->item_run_mark.end(), 0);
    std::fill(memo_->group_run_mark.begin(), memo_->group_run_mark.end(), 0);
    closure_mark_ = 1;
  }
  return closure_mark_;
}

std::uint32_t automaton::next_token_mark() {
  if (++token_mark_ == 0) {
    std::fill(token_stamp_.begin(), token_stamp_.end(), 0);
    token_mark_ = 1;
  }
  return token_mark_;
}


// ---------------------------------------------------------------------------------------------
// Items

void automaton::index_state(const state* s) {
  // Returning early relies on insert_item and copy_records entering each item they append; a state
  // whose items changed otherwise would keep stale slots.
  if (indexed_ == s) return;
  // Raising the stamp drops the previous state's entries without touching them; only a wrap to 0
  // needs the full reset.
  if (++stamp_ == 0) {
    std::fill(core_index_.begin(), core_index_.end(), core_entry{});
    stamp_ = 1;
  }
  indexed_ = s;
  for (std::size_t i = 0; i < s->items.size(); ++i) {
    core_index_[core_of(s->items[i])] = core_entry{stamp_, static_cast<std::uint32_t>(i)};
  }
}

std::size_t automaton::add_item(const char* label, state* s, std::uint32_t prod, std::uint32_t cursor,
                                std::uint32_t la, bool kernel, std::uint32_t scope) {
  // Nulls are skipped before the identity is made, so that dots differing only by null tokens give
  // one core.
  cursor = skip_nulls(prod, cursor);
  return insert_item(label, false, s, make_identity(prod, cursor, la, scope), kernel);
}

std::size_t automaton::copy_item(const char* label, state* s, std::uint32_t id, bool kernel) {
  return insert_item(label, true, s, id, kernel);
}

// add item and copy item differ only in the trace and in kernel_count, which copies keep.
std::size_t automaton::insert_item(const char* label, bool copying, state* s, std::uint32_t id, bool kernel) {
  // The scope is dropped for the comparison: an item with the same position and lookahead but
  // another scope counts as present, and the first one's scope stays.
  const std::uint32_t core = id >> scope_bits_;
  const bool trace = trace_.debug != 0 && !quiet_;
  if (trace) {
    item probe;
    probe.bits = id << 3;
    print(copying ? "AT.COPY:%s: state %d. %s :: " : "AT.ADD:%s: state %d. %s :: ", label, s->number,
          item_scope(probe)->name.c_str());
  }
  // Duplicates are found only while s is the indexed state; for another state the item is appended
  // unchecked. An existing item is returned as it is, so the kernel argument then has no effect.
  if (indexed_ == s && core_index_[core].stamp == stamp_) {
    const std::size_t at = core_index_[core].slot;
    if (trace)
      print("%s    %s (exists)\n", dotted_item_text(s->items[at], false).c_str(),
            la_token_[cores_[core].la]->name.c_str());
    return at;
  }
  item it;
  // The identity sits above three flag bits: identity 25 gives 200 plus the flags.
  it.bits = (id << 3) | item::active_bit | item::clean_bit | (kernel ? item::kernel_bit : 0);
  s->items.push_back(it);
  // counts is either empty or parallel to items.
  if (!s->counts.empty()) s->counts.emplace_back();
  if (!copying && kernel) ++s->kernel_count;
  // The copy carries the kernel bit but is not in kernel_count; this flag records that the two may
  // differ.
  if (copying && kernel) s->stray_kernel = true;
  const std::size_t at = s->items.size() - 1;
  // Keeps the index current, so a later insert of this core finds the slot.
  if (indexed_ == s) {
    core_index_[core] = core_entry{stamp_, static_cast<std::uint32_t>(at)};
  }
  if (trace) print("%s    %s (new)\n", dotted_item_text(it, false).c_str(), la_token_[cores_[core].la]->name.c_str());
  return at;
}
