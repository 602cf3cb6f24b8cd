// The runtime parse loop: shift and reduce over the transition tables, the semantic calls,
// the syntax-error texts, and execute's verdict line.

#include "parser.h"

#include "engine_stream.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {
constexpr std::uint64_t no_action_key = ~std::uint64_t{0};  // no valid state has it

std::uint64_t action_key(int state, int token) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(state)) << 32) |
         static_cast<std::uint32_t>(token);
}

std::size_t action_hash(std::uint64_t key, unsigned shift) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// The semantic function of a parser (context) called as a hook.
int call_semantics(void* context, int red, int argc, const std::string* argv,
                   token_info* const* argt, std::string& error) {
  return (*static_cast<const parser_semantic_fn*>(context))(red, argc, argv, argt, error);
}
}  // namespace

void parser::build_action_index() const {
  action_index& x = actions_;
  x = action_index();
  x.tokens = transition_tokens;
  x.actions = transition_actions;
  x.state_index = transition_state_index;
  x.max_tokens = max_transition_tokens;
  x.max_actions = max_transition_actions;
  x.max_state_index = max_transition_state_index;
  x.any = standard_token_any;
  x.built = true;
  if (!transition_state_index || !transition_tokens || !transition_actions) return;
  const int states = max_transition_state_index - 1;  // state s needs entries s and s + 1
  if (states <= 0) return;
  x.kind.assign(static_cast<std::size_t>(states), ak_none);
  std::size_t entries = 0;
  for (int s = 0; s < states; ++s) {
    const int sin = transition_state_index[s];
    const int next = transition_state_index[s + 1];
    if (sin < 0 || next <= sin || next > max_transition_tokens || next > max_transition_actions)
      continue;
    const int* t = transition_tokens + sin;
    if (t[0] == standard_token_any) {
      x.kind[static_cast<std::size_t>(s)] = ak_any;
      continue;
    }
    bool ascending = true;
    for (int i = 1; i < next - sin - 1 && ascending; ++i) ascending = t[i - 1] < t[i];
    x.kind[static_cast<std::size_t>(s)] = ascending ? ak_hashed : ak_search;
    if (ascending) entries += static_cast<std::size_t>(next - sin - 1);
  }
  // Small enough tables get every answer in a plain array (at most 4 MiB).
  int max_token = -1, min_token = 0;
  for (int s = 0; s < states; ++s) {
    if (x.kind[static_cast<std::size_t>(s)] == ak_none) continue;
    const int sin = transition_state_index[s];
    const int next = transition_state_index[s + 1];
    for (int i = sin; i < next - 1; ++i) {
      if (transition_tokens[i] > max_token) max_token = transition_tokens[i];
      if (transition_tokens[i] < min_token) min_token = transition_tokens[i];
    }
  }
  // Rows are a power of two wide, so that a row starts at its state shifted.
  const std::size_t dense_limit = std::size_t{1} << 20;
  const std::size_t tokens = static_cast<std::size_t>(max_token + 1);
  unsigned row_shift = 0;
  while ((std::size_t{1} << row_shift) < tokens) ++row_shift;
  const std::size_t width = std::size_t{1} << row_shift;
  if (max_token >= 0 && min_token >= 0 &&
      width <= dense_limit / static_cast<std::size_t>(states)) {
    x.dense.assign(static_cast<std::size_t>(states) * width, 0);
    for (int s = 0; s < states; ++s) {
      int* row = x.dense.data() + (static_cast<std::size_t>(s) << row_shift);
      const int sin = transition_state_index[s];
      const int next = transition_state_index[s + 1];
      switch (x.kind[static_cast<std::size_t>(s)]) {
        case ak_hashed:
          for (int i = sin; i < next - 1; ++i)
            row[static_cast<std::size_t>(transition_tokens[i])] = transition_actions[i];
          break;
        case ak_any:
          for (std::size_t t = 0; t < tokens; ++t) row[t] = transition_actions[sin];
          break;
        case ak_search:
          for (std::size_t t = 0; t < tokens; ++t)
            row[t] = search_action(s, static_cast<int>(t));
          break;
        default:
          break;
      }
    }
    x.dense_tokens = tokens;
    x.dense_shift = row_shift;
    // Every state that an action leads to has a row (state 1, where a parse starts, too).
    int highest = 1;
    for (const int action : x.dense) {
      highest = action > highest ? action : highest;
      x.lowest = action < x.lowest ? action : x.lowest;
    }
    x.dense_valid = highest < states;
    return;
  }
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < 2 * entries) ++bits;
  x.shift = 64 - bits;
  x.slots.assign(std::size_t{1} << bits, action_slot{no_action_key, 0});
  const std::size_t mask = x.slots.size() - 1;
  for (int s = 0; s < states; ++s) {
    if (x.kind[static_cast<std::size_t>(s)] != ak_hashed) continue;
    const int sin = transition_state_index[s];
    const int next = transition_state_index[s + 1];
    for (int i = sin; i < next - 1; ++i) {
      const std::uint64_t key = action_key(s, transition_tokens[i]);
      std::size_t h = action_hash(key, x.shift);
      while (x.slots[h].key != no_action_key) h = (h + 1) & mask;
      x.slots[h] = {key, transition_actions[i]};
    }
  }
}

// The action by binary search in the state's run, the terminator excluded.
int parser::search_action(int from_state, int on_token) const {
  const int sin = transition_state_index[from_state];
  const int next = transition_state_index[from_state + 1];
  const int* t = transition_tokens + sin;
  const int* a = transition_actions + sin;
  int lo = 0, hi = next - sin - 2;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (t[mid] < on_token)
      lo = mid + 1;
    else if (t[mid] > on_token)
      hi = mid - 1;
    else
      return a[mid];
  }
  return 0;
}

// The action from the index, which must be current.
inline int parser::find_action(int from_state, int on_token) const {
  const action_index& x = actions_;
  if (from_state < 0 || static_cast<std::size_t>(from_state) >= x.kind.size()) return 0;
  if (x.dense_tokens > 0) {
    // Every token of the runs is below dense_tokens: another one is in no run.
    const auto token = static_cast<std::size_t>(static_cast<unsigned>(on_token));
    if (token < x.dense_tokens)
      return x.dense[(static_cast<std::size_t>(from_state) << x.dense_shift) + token];
    return x.kind[static_cast<std::size_t>(from_state)] == ak_any
               ? transition_actions[transition_state_index[from_state]]
               : 0;
  }
  switch (x.kind[static_cast<std::size_t>(from_state)]) {
    case ak_hashed: {
      const std::size_t mask = x.slots.size() - 1;
      const std::uint64_t key = action_key(from_state, on_token);
      for (std::size_t h = action_hash(key, x.shift);; h = (h + 1) & mask) {
        const action_slot& slot = x.slots[h];
        if (slot.key == key) return slot.action;
        if (slot.key == no_action_key) return 0;
      }
    }
    case ak_any:
      return transition_actions[transition_state_index[from_state]];
    case ak_search:
      return search_action(from_state, on_token);
    default:
      return 0;
  }
}

int parser::get_action(int from_state, int on_token) const {
  const action_index& x = actions_;
  if (!x.built || x.tokens != transition_tokens || x.actions != transition_actions ||
      x.state_index != transition_state_index || x.max_tokens != max_transition_tokens ||
      x.max_actions != max_transition_actions || x.max_state_index != max_transition_state_index ||
      x.any != standard_token_any)
    build_action_index();
  return find_action(from_state, on_token);
}

// The texts of the syntax errors, which end a parse.
int parser::unrecognised_input() {
  error += fmt("Error: Unrecognised input \"%s\"\n",
               tsp < 0 ? "<empty>" : escape_whitespace(terminal_stack[tsp]).c_str());
  error += "\n";
  error += input_marker();
  error += "\n";
  return ret = -1;
}

int parser::unexpected_token(int from, int token) {
  error_state = from;
  error += fmt("Error: Unexpected input token: %s\n", token_name(token).c_str());
  error += "\n";
  error += input_marker();
  error += "\n";
  error += "\n";
  if (!eflag) {
    error += fmt("    found:  %s", token_name(token).c_str());
    if (token_string(token) != token_name(token))
      error += fmt(", regex: %s", token_string(token).c_str());
    error += "\n";
    error += "expecting:  ";
    if (transition_state_index && from >= 0 && from + 1 < max_transition_state_index) {
      const int sin = transition_state_index[from];
      const int next = transition_state_index[from + 1];
      for (int i = sin; i >= 0 && i < next - 1 && i < max_transition_tokens; ++i)
        error += fmt("%s ", token_name(transition_tokens[i]).c_str());
    }
    error += "\n";
  }
  return ret = -2;
}

int parser::semantic_failure(int result) {
  if (error.empty()) error = fmt("Semantic error %d", result);
  return ret = result;
}

int parser::reduction_overflow(int red, int n, int argc, int states) {
  error = fmt("internal error, reduction %d pops %d states and %d terminals of %d and %d\n", red,
              n, argc, states, tsp);
  return ret = -3;
}

// The token of the lookahead after a discarding reduction, which must be the token read.
int parser::discarded_lhs(int token, bool traced) {
  const int lookahead_token = terminal_token[tsp] ? terminal_token[tsp]->token : -1;
  if (lookahead_token != token || traced)
    *out_ << fmt("parse: remove_lhs: token = %d %s, terminal_token[tsp=%d] = %d %s\n", token,
                 token_name(token).c_str(), tsp, lookahead_token,
                 token_name(lookahead_token).c_str());
  if (lookahead_token != token)
    *out_ << "THEORY PROVEN FALSE: token != terminal_token[tsp]->token\n";
  return lookahead_token;
}

int parser::tables_loop(int state) {
  error = fmt("internal error, the tables loop in state %d without reading input\n", state);
  return ret = -3;
}

// The parse tree entries and the traces of a reduction by red in state from on top (n states
// popped, argc terminals at argv), to state to.
void parser::trace_reduction(int red, int from, int top, int to, int n, int argc,
                             const std::string* argv, token_info* const* argt, bool remove_lhs) {
  if (opt_parse_tree) {
    if (n == 0) stx.push("", red);
    for (int i = 0; i < argc; ++i) stx.push(argv[i], red);
    if (n > 1) stx_merge(red, n);
  }
  if (nflag == 0 || argc > 0) {
    const std::string* lookahead = &argv[argc];
    if (opt_transitions)
      *out_ << fmt("state %5d on %4d %s _o-> state %d ", from, top, token_name(top).c_str(), to)
            << (remove_lhs ? "discard " : "reduce ")
            << fmt("%d: %s\n", red, reduction_str(red, lookahead).c_str());
    if (rflag) *out_ << fmt("%4d: %s\n", red, reduction_str(red, lookahead).c_str());
    if (aflag && argc > 0)
      *out_ << fmt("      terminals: %s\n", arg_str(argc, argv, argt).c_str());
    if (sflag && !stx.empty()) *out_ << fmt("      stx.top: %s\n", stx.top_text().c_str());
  }
}

int parser::parse() {
  release_terminals();
  stx.clear();
  error.clear();
  get_action(1, standard_token_eos);  // brings the action index up to date
  const bool traced = opt_transitions || opt_parse_tree || rflag || aflag || sflag || Gflag > 1;
#ifdef KELP_PARSE_ENGINE
  // Without traces, semantic or lexical functions, the parse engine does the same in one pass
  // over the input. (kelp builds with it; a generated program, whose parses have a semantic
  // function, leaves it out and compiles faster.)
  // A semantic function goes with it where the host asks for that (engine_semantics) and the
  // grammar has no error token, whose recovery records the engine does not keep.
  const bool with_semantics = semantics || semantic_call;
  if (use_engine && !traced && !lex && (!with_semantics || engine_semantics) && opt_lex_debug == ldl_nothing &&
      input && input->rdbuf() && ubp < 0 && text && engine_current() &&
      (!with_semantics || (engine_->data.tables.recover_token < 0 && engine_->data.tables.total)))
    return engine_parse();
#endif
  return traced || !checked_tables() ? parse_steps<true>() : parse_steps<false>();
}

#ifdef KELP_PARSE_ENGINE
// Brings the engine's tables up to date with the table set; true when the engine takes them.
bool parser::engine_current() {
  if (!engine_) engine_ = std::make_unique<engine_index>();
  engine_index& x = *engine_;
  if (!x.built || x.tokens != transition_tokens || x.actions != transition_actions ||
      x.state_index != transition_state_index || x.lexer != regex_lex_state_action ||
      x.reductions != reductions || x.ignore_context != (kflag != 0)) {
    x.tokens = transition_tokens;
    x.actions = transition_actions;
    x.state_index = transition_state_index;
    x.lexer = regex_lex_state_action;
    x.reductions = reductions;
    x.ignore_context = kflag != 0;
    if (prepared_.tables && prepared_.tokens == transition_tokens && prepared_.actions == transition_actions &&
        prepared_.state_index == transition_state_index && prepared_.lexer == regex_lex_state_action &&
        prepared_.reductions == reductions) {
      x.data = engine_table_data();
      x.data.tables = *prepared_.tables;
      if (x.ignore_context) {
        x.data.tables.context_rows = nullptr;
        x.data.tables.context_count = 0;
      }
      x.usable = true;
    } else {
#ifdef KELP_PARSE_ENGINE_PREPARED
      x.usable = false;
#else
      std::string why;
      x.usable = build_engine_tables(*this, x.data, why, x.ignore_context);
#endif
    }
    x.built = true;
  }
  return x.usable;
}

namespace {
void write_to_stream(void* context, const char* text, std::size_t size) {
  static_cast<std::ostream*>(context)->write(text, static_cast<std::streamsize>(size));
}

// The engine's host for a parser's semantic function: every reduction calls it with the texts
// and records of the production's terminals and the lookahead, as the parser's own loop does.
// The records' text is the parser's, brought up to what the engine has read before each call.
class semantic_host {
 public:
  static constexpr bool has_actions = true;
  static constexpr int table_form = 1;
  static constexpr bool traces = false, recovers = false;

  semantic_host(parse_engine& e, const std::shared_ptr<std::string>& text, parser::semantic_hook hook,
                void* context)
      : e_(e), text_(text), hook_(hook), context_(context) {}

  int reduce(int red, int argc, engine_args args, std::string& error) {
    const std::string_view read = e_.text_read();
    std::string& seen = *text_;
    if (read.size() > seen.size()) seen.append(read.data() + seen.size(), read.size() - seen.size());
    const std::size_t count = static_cast<std::size_t>(argc) + 1;
    if (count > argv_.size()) {
      argv_.resize(count);
      infos_.resize(count, token_info(text_));
      argt_.resize(count);
      for (std::size_t i = 0; i < count; ++i) argt_[i] = &infos_[i];
    }
    for (int i = 0; i <= argc; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      argv_[at].assign(args.text(i));
      const engine_terminal& r = *args.record(i);
      token_info& info = infos_[at];
      info.token = r.token;
      info.start = r.start;
      info.end = r.end;
      info.line_start = r.line_start;
      info.line_end = r.line_end;
    }
    return hook_(context_, red, argc, argv_.data(), argt_.data(), error);
  }
  void drop_value() {}

 private:
  parse_engine& e_;
  std::shared_ptr<std::string> text_;
  parser::semantic_hook hook_;
  void* context_;
  std::vector<std::string> argv_;
  std::vector<token_info> infos_;
  std::vector<token_info*> argt_;
};
}  // namespace

// parse() on the engine: the reader's state goes over to it and comes back with the result, the
// message and the terminals left on the stack.
int parser::engine_parse() {
  std::string buffer = *text;
  const std::size_t seen = buffer.size();
  buffer.append(in_buffer_.data() + in_pos_, in_end_ - in_pos_);
  in_pos_ = in_end_ = 0;
  parse_engine e(engine_->data.tables);
  e.whitespace = opt_whitespace;
  e.eflag = eflag != 0;
  e.lflag = lflag != 0;
  e.program_name = program_name;
  e.out.write = write_to_stream;
  e.out.context = out_;
  e.resume(engine_source{engine_stream_more, input->rdbuf()}, std::move(buffer), cpos - 1, c, ioline, sol, eol,
           static_cast<int>(seen));
  e.scanner_state(lex_token, empty_at_, empty_run_);
  if (semantic_call || semantics) {
    engine_->data.tables.has_action = engine_actions;
    semantic_host host(e, text, semantic_call ? semantic_call : call_semantics,
                       semantic_call ? semantic_context : static_cast<void*>(&semantics));
    ret = e.parse(host);
  } else {
#ifndef KELP_PARSE_ENGINE_SEMANTICS_ONLY
    engine_no_host host;
    ret = e.parse(host);
#endif
  }
  error = e.error;
  error_state = e.error_state;
  // The reader's state: what the engine read is the text, what it took from the stream beyond
  // that comes first in the next reads.
  const std::size_t read = e.text_read().size();
  const int cur = e.current_offset();
  c = e.current_char();
  cpos = cur + 1;
  line += e.io_line() - ioline;
  ioline = e.io_line();
  sol = e.at_sol();
  eol = e.at_eol();
  lex_token = e.scanner_token();
  empty_at_ = e.empty_offset();
  empty_run_ = e.empty_count();
  // The terminals left on the stack, with their texts, before the buffer goes to text.
  std::vector<std::pair<std::string, token_info>> left;
  for (int i = 0; i <= e.tsp; ++i) {
    const engine_terminal& r = e.terminal(i);
    token_info info(text);
    info.token = r.token;
    info.start = r.start;
    info.end = r.end;
    info.line_start = r.line_start;
    info.line_end = r.line_end;
    left.emplace_back(std::string(e.text_of(r)), info);
  }
  std::string all = e.take_buffer();
  if (all.size() > read) {
    in_buffer_.assign(all.begin() + static_cast<std::ptrdiff_t>(read), all.end());
    in_pos_ = 0;
    in_end_ = in_buffer_.size();
  }
  all.resize(read);
  *text = std::move(all);
  if (c != eof && static_cast<std::size_t>(cur) + 1 < read) {
    ungetbuf = text->substr(static_cast<std::size_t>(cur) + 1);
    ubp = 0;
  }
  for (auto& [word, info] : left) pushterm(word, info);
  return ret;
}
#endif  // KELP_PARSE_ENGINE


// Whether the tables hold what parse_steps<false> takes without checking: dense rows for every
// state an action leads to, every reduction they name in the table with counts >= 0 and a
// left-hand side that has a column and is not the error token.
bool parser::checked_tables() const {
  const action_index& x = actions_;
  if (!x.dense_valid || !reductions || -x.lowest >= max_reductions) return false;
  for (int p = 1; p < max_reductions; ++p) {
    const reduction& r = reductions[p];
    const int lhs = r.token < 0 ? -r.token : r.token;
    if (r.states < 0 || r.terminals < 0 || lhs < 0 || lhs == standard_token_error ||
        static_cast<std::size_t>(lhs) >= x.dense_tokens)
      return false;
  }
  return true;
}

// The loop of parse, compiled once with every trace and check and once (quiet) for none of
// the traces and checked tables: the reporting flags as they are when the parse starts.
template <bool traced>
int parser::parse_steps() {
  const action_index& x = actions_;
  // The dense rows answer for every state an action can lead to, so a state taken from them
  // needs no check; a token at or above dense_tokens goes through find_action.
  const int* const dense = x.dense_valid ? x.dense.data() : nullptr;
  const std::size_t dense_tokens = x.dense_tokens;
  const unsigned dense_shift = x.dense_shift;
  auto action_of = [&](int state, int on_token) {
    const auto t = static_cast<std::size_t>(static_cast<unsigned>(on_token));
    if ((!traced || dense) && t < dense_tokens)  // checked tables have the dense rows
      return dense[(static_cast<std::size_t>(static_cast<unsigned>(state)) << dense_shift) + t];
    return find_action(state, on_token);
  };
  // The goto on a left-hand side: checked tables give it a column.
  auto goto_of = [&](int state, int lhs) {
    if (traced) return action_of(state, lhs);
    return dense[(static_cast<std::size_t>(static_cast<unsigned>(state)) << dense_shift) +
                 static_cast<std::size_t>(static_cast<unsigned>(lhs))];
  };
  // The semantic function as a plain function when it is one (the usual case for a generated
  // program), called without going through std::function.
  using semantic_pointer = int (*)(int, int, const std::string*, token_info* const*, std::string&);
  const semantic_pointer* const direct = semantics ? semantics.target<semantic_pointer>() : nullptr;
  // A hook takes the place of semantics; any other semantic function is called as one (plain
  // is tested first only as the more common case).
  const semantic_hook hook = semantic_call ? semantic_call : semantics ? call_semantics : nullptr;
  void* const hook_context = semantic_call ? semantic_context : static_cast<void*>(&semantics);
  const semantic_pointer plain = direct && !semantic_call ? *direct : nullptr;
  // The table values and reporting flags that the loop reads, as they are when it starts.
  const reduction* const reduction_table = reductions;
  const int reduction_count = max_reductions;
  const int error_token = standard_token_error, eos_token = standard_token_eos;
  const int goal_token = standard_token_goal;
  const bool transitions = traced && opt_transitions != 0;
  const bool reduction_traces =
      traced && (opt_transitions || opt_parse_tree || rflag || aflag || sflag);
  const bool stack_traces = traced && Gflag > 1;
  // The next token: straight from the quiet scanner where default_lex would take it (the
  // lexer rows and the context rows as they are now), otherwise from get_token.
  const bool quiet_lexer = !lex && opt_lex_debug == ldl_nothing && Gflag <= 2 && input &&
                           input->rdbuf() && lexer_current() && lexer_.rows > 0;
  const int* const context_rows =
      context_lex_contexts > 0 && !kflag && context_lex_state ? context_lex_state : nullptr;
  const int context_count = context_lex_max_states;
  auto next_token = [&](int state) {
    if (quiet_lexer && ubp < 0 && c != eof) {
      const int row = context_rows && state >= 0 && state < context_count ? context_rows[state] : 1;
      return quiet_lex(valid_row(row) ? row : 0);
    }
    return lex || opt_lex_debug >= ldl_tokens ? get_token(state) : default_lex(state);
  };

  // The state stack: states[0 .. depth - 1]; state is the top.
  std::vector<int>& states = state_stack_;
  if (states.size() < 64) states.resize(64);
  int* stack = states.data();
  std::size_t depth = 1, room = states.size();
  int state = 1;
  stack[0] = state;
  auto push_state = [&](int to) {
    if (depth == room) {
      states.resize(2 * room);
      stack = states.data();
      room = states.size();
    }
    stack[depth++] = state = to;
  };

  // Between two tokens the automaton only reduces and goes to states; tables from outside
  // could make it do that for ever. An automaton built from a grammar never holds one state
  // twice among the entries pushed since the last token, so the stack grows by at most its
  // number of states; and it reduces at most (stack depth + states) times its productions
  // before it reads again (each entry, old or new, ends at most one chain of reductions).
  // Past either bound the tables are taken to loop.
  const std::uint64_t state_count =
      static_cast<std::uint64_t>(max_transition_state_index > 0 ? max_transition_state_index : 0);
  const std::uint64_t production_count =
      static_cast<std::uint64_t>(max_reductions > 0 ? max_reductions : 0);
  std::uint64_t reductions_left = 0, depth_bound = 0;  // until the bounds are passed
  auto token_taken = [&] {
    depth_bound = depth + state_count + 1;
    reductions_left = (depth + state_count + 2) * (production_count + 2);
  };
  token_taken();
  int token = next_token(1);
  int top = token;
  bool shifting = true;
  // Error recovery, with a recovery token: the tokens still to shift before a syntax error is
  // reported again (3 after a recovery), the errors reported, the result of the first.
  const int recover_token = standard_token_recover;
  int error_status = 0, syntax_errors = 0, first_failure = 0;
  do {
    if (top == error_token && recover_token < 0) return unrecognised_input();
    const int from = state;
    const int action = action_of(from, top);
    if (action > 0) {
      if (transitions)
        *out_ << fmt("state %5d on %4d %s ---> state %d\n", from, top, token_name(top).c_str(),
                     action);
      push_state(action);
      if (error_status && shifting) --error_status;
      if (shifting && top != eos_token) {
        token_taken();
      } else if (depth > depth_bound) {
        return tables_loop(action);
      }
      if (shifting)
        token = next_token(action);
      else
        shifting = true;
      top = token;
    } else if (action < 0) {
      const int red = -action;
      if (traced && (!reduction_table || red >= reduction_count)) {
        error = fmt("internal error, reduction %d is not in the table\n", red);
        return ret = -3;
      }
      if (reductions_left-- == 0) return tables_loop(from);
      const reduction& r = reduction_table[red];
      int lhs = r.token;
      const int n = r.states;
      const int argc = r.terminals;
      const bool remove_lhs = lhs < 0;
      if (remove_lhs) lhs = -lhs;
      if ((traced && (argc < 0 || n < 0)) || argc > tsp || static_cast<std::size_t>(n) >= depth)
        return reduction_overflow(red, n, argc, static_cast<int>(depth) - 1);
      const std::string* argv = terminal_stack.data() + (tsp - argc);
      token_info* const* argt = terminal_token.data() + (tsp - argc);
      depth -= static_cast<std::size_t>(n);
      state = stack[depth - 1];
      if (reduction_traces)
        trace_reduction(red, from, top, state, n, argc, argv, argt, remove_lhs);

      const int result = plain  ? plain(red, argc, argv, argt, error)
                         : hook ? hook(hook_context, red, argc, argv, argt, error)
                                : 0;
      if (result != 0) return semantic_failure(result);

      if (remove_lhs) {
        // Nothing popped and nothing pushed: the same step would come again for ever.
        if (n == 0) return tables_loop(from);
        top = discarded_lhs(token, stack_traces);
        shifting = true;
        // The discarded text leaves no trace in the tree either: its entry (the one the steps
        // above made of its symbols) goes, so later merges pair the right entries.
        if (traced && opt_parse_tree && !stx.empty()) stx.pop();
      } else {
        top = lhs;
        shifting = false;
      }
      if (stack_traces)
        popterm(argc);  // with its traces
      else if (argc > 0)
        pop_terminals(argc);
      if (shifting || transitions || (depth == 1 && top == goal_token && token == eos_token))
        continue;
      // The step after a reduction goes to the state for the left-hand side: taken here,
      // the same as the next pass of the loop would take it.
      if (traced && top == error_token) return unrecognised_input();
      const int to = goto_of(state, top);
      if (to <= 0) continue;  // the next pass does what else the tables say
      push_state(to);
      if (depth > depth_bound) return tables_loop(to);
      shifting = true;
      top = token;
    } else {
      if (recover_token < 0) return unexpected_token(from, token);
      if (error_status == 0) {
        ++syntax_errors;
        const int failure = token == error_token ? unrecognised_input() : unexpected_token(from, token);
        if (!first_failure) first_failure = failure;
      }
      const bool discard = error_status == 3;
      if (discard && token == eos_token) return recovery_failed(first_failure, true);
      const std::size_t to = recovery_depth(states, depth);
      if (to == 0) return recovery_failed(first_failure, false);
      if (!error.empty()) {
        // the error is reported as it happens; the parse goes on
        *out_ << "\n" << fmt("%s: %s\n", program_name.c_str(), error.c_str());
        error.clear();
      }
      const int target = recover(states, depth, to, discard);
      stack = states.data();
      state = stack[depth - 1];
      push_state(target);
      error_status = 3;
      token_taken();
      // The token after a discarded one is scanned by the whole lexer (the context of state 0):
      // a context lexer would take the tokens that cannot follow as unrecognised input.
      if (discard) token = next_token(0);
      top = token;
      shifting = true;
    }
  } while (!(depth == 1 && top == goal_token && token == eos_token));

  if (tsp != 0) {
    error = fmt("internal error, tsp == %d, should be 0\n", tsp);
    return ret = -3;
  }
  popterm(1);
  if (traced && opt_parse_tree) print_parse_tree();
  if (syntax_errors) return recovered_errors(first_failure, syntax_errors);
  return ret = 0;
}

int parser::execute(std::istream& in) {
  set_input_stream(in);
  const int r = parse();
  *out_ << "\n";
  if (r != 0) {
    *out_ << fmt("%s: %s\n", program_name.c_str(), error.c_str());
    return r;
  }
  *out_ << fmt("%s: string accepted\n", program_name.c_str());
  return 0;
}
