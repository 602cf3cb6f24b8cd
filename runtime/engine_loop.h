// The parse engine's loop: shift and reduce with a host's actions, error recovery, and the
// action lookup for rows that the dense table does not hold.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include "engine.h"

// The loop of parse: shift and reduce with the host's actions, and error recovery where the
// tables have a recovery token.
template <class Host, bool total>
int parse_engine::run(Host& host) {
  const engine_tables& t = *t_;
  error.clear();
  constexpr bool traces = engine_host_traces<Host>::value, recovers = engine_host_recovers<Host>::value;
  const bool transitions = traces && trace_transitions;
  const bool reduction_traces = traces && (trace_transitions || trace_reductions);
  const int error_token = t.error_token, eos_token = t.eos_token, goal_token = t.goal_token;
  const int recover_token = recovers ? t.recover_token : -1;
  if (!recovers && t.recover_token >= 0) {
    error = "internal error, a host without recovery on tables with a recovery token\n";
    return ret = -3;
  }
  const int* const reductions = t.reductions;
  const unsigned char* const has_action = t.has_action;
  // The dense rows, held here: the loop's stores cannot change them.
  const int* const dense = t.dense;
  const unsigned width = static_cast<unsigned>(t.width);
  const unsigned shift = t.shift;
  auto action = [this, dense, width, shift](int at, int on) {
    if (total || (dense && static_cast<unsigned>(on) < width))
      return dense[(static_cast<std::size_t>(at) << shift) + static_cast<std::size_t>(on)];
    return slow_action(at, on);
  };
  const int* const pairs = t.pairs;
  auto pair = [pairs, shift](int at, int on) {
    return pairs + (((static_cast<std::size_t>(at) << shift) + static_cast<std::size_t>(on)) << 1);
  };

  // The state stack: stack[0 .. depth - 1]; state is the top.
  if (states_.size() < 64) states_.resize(64);
  int* stack = states_.data();
  std::size_t depth = 1, room = states_.size();
  int state = 1;
  stack[0] = state;
  auto push_state = [&](int to) {
    if (depth == room) {
      states_.resize(2 * room);
      stack = states_.data();
      room = states_.size();
    }
    stack[depth++] = state = to;
  };
  // The loop guards of the parser class: tables from outside could reduce or go to states for
  // ever between two tokens.
  const std::uint64_t state_count = static_cast<std::uint64_t>(t.states + 1);
  const std::uint64_t production_count = static_cast<std::uint64_t>(t.reduction_count);
  std::uint64_t reductions_left = 0, depth_bound = 0;
  auto token_taken = [&] {
    depth_bound = depth + state_count + 1;
    reductions_left = (depth + state_count + 2) * (production_count + 2);
  };
  token_taken();
  int token = next_token(1);
  int top = token;
  bool shifting = true;
  int error_status = 0, syntax_errors = 0, first_failure = 0;
  do {
    // (Total tables have no action on the error token without a recovery token: it ends up below.)
    if (!total && top == error_token && recover_token < 0) return unrecognised_input();
    const int from = state;
    int step, info = 0;
    if constexpr (total) {
      const int* const p = pair(from, top);
      step = p[0];
      info = p[1];
    } else {
      step = action(from, top);
    }
    if (step > 0) {
      if (transitions) trace_shift(from, top, step);
      push_state(step);
      if (error_status && shifting) --error_status;
      if (shifting && top != eos_token) {
        token_taken();
      } else if (depth > depth_bound) {
        return tables_loop(step);
      }
      if (shifting)
        token = next_token(step);
      else
        shifting = true;
      top = token;
    } else if (step < 0) {
      const int red = -step;
      if (reductions_left-- == 0) return tables_loop(from);
      int lhs, n, argc;
      bool remove_lhs;
      if constexpr (total) {
        lhs = info & 0xFFFF;
        remove_lhs = (info >> 16 & 1) != 0;
        n = info >> 17 & 0x7F;
        argc = info >> 24;
      } else {
        const int* const r = reductions + 3 * red;
        lhs = r[0];
        n = r[1];
        argc = r[2];
        remove_lhs = lhs < 0;
        if (remove_lhs) lhs = -lhs;
      }
      if (argc > tsp || static_cast<std::size_t>(n) >= depth)
        return reduction_overflow(red, n, argc, static_cast<int>(depth) - 1);
      depth -= static_cast<std::size_t>(n);
      state = stack[depth - 1];
      if (reduction_traces) trace_reduction(red, from, top, state, remove_lhs);
      if constexpr (Host::has_actions) {
        if (!has_action || has_action[red]) {
          const int result = host.reduce(red, argc, engine_args(*this, tsp - argc), error);
          if (result != 0) return semantic_failure(result);
        }
      }
      if (remove_lhs) {
        // Nothing popped and nothing pushed: the same step would come again for ever.
        if (n == 0) return tables_loop(from);
        top = discarded_lhs(token);
        shifting = true;
      } else {
        top = lhs;
        shifting = false;
      }
      if (argc > 0) pop_terminals(argc);
      if (shifting || transitions || (depth == 1 && top == goal_token && token == eos_token)) continue;
      // The step after a reduction goes to the state for the left-hand side: taken here, the
      // same as the next pass of the loop would take it.
      const int to = total ? *pair(state, top) : action(state, top);
      if (to <= 0) continue;
      push_state(to);
      if (depth > depth_bound) return tables_loop(to);
      shifting = true;
      top = token;
    } else {
      if (!recovers || recover_token < 0)
        return total && top == error_token ? unrecognised_input() : unexpected_token(from, token);
      if constexpr (recovers) {
        if (error_status == 0) {
          ++syntax_errors;
          const int failure = token == error_token ? unrecognised_input() : unexpected_token(from, token);
          if (!first_failure) first_failure = failure;
        }
        const bool discard = error_status == 3;
        if (discard && token == eos_token) return recovery_failed(first_failure, true);
        const std::size_t to = recovery_depth(stack, depth);
        if (to == 0) return recovery_failed(first_failure, false);
        report_recovered_error();
        // (A copy of depth goes to recover, so that the loop's own stays in a register.)
        std::size_t left = depth;
        const int target = recover(host, stack, left, to, discard);
        depth = left;
        state = stack[depth - 1];
        push_state(target);
        error_status = 3;
        token_taken();
        // The token after a discarded one is scanned by the whole lexer (the context of state 0).
        if (discard) token = next_token(0);
        top = token;
        shifting = true;
      }
    }
  } while (!(depth == 1 && top == goal_token && token == eos_token));

  if (tsp != 0) {
    error = fmt("internal error, tsp == %d, should be 0\n", tsp);
    return ret = -3;
  }
  tsp = -1;
  if (syntax_errors) return recovered_errors(first_failure, syntax_errors);
  return ret = 0;
}

// Pops the states above depth `to` (the host drops the value of each one entered on a
// non-terminal) and shifts the recovery token, as the parser class does: its terminal goes below
// the lookahead (or on top, when the lookahead was discarded), with the lookahead's position and
// no text. Returns the state that the shift leads to; the caller pushes it.
template <class Host>
int parse_engine::recover(Host& host, const int* stack, std::size_t& depth, std::size_t to, bool discard) {
  const engine_tables& t = *t_;
  engine_terminal where = tsp >= 0 ? terminals_[static_cast<std::size_t>(tsp)] : engine_terminal();
  bool lookahead = tsp >= 0;
  if (discard && lookahead) {
    if (trace_transitions || trace_reductions) out.put(fmt("recover: discard %s\n", term_str(tsp).c_str()));
    --tsp;
    lookahead = false;
  }
  while (depth > to) {
    const int s = stack[depth - 1];
    if (trace_transitions) out.put(fmt("recover: pop state %d\n", s));
    if (t.on_terminal[s]) {
      if (lookahead && tsp >= 1)
        pop_terminals(1);
      else if (!lookahead && tsp >= 0)
        --tsp;
    } else {
      if constexpr (Host::has_actions) host.drop_value();
    }
    --depth;
  }
  const int from = stack[depth - 1];
  const int target = action_of(from, t.recover_token);
  where.token = t.recover_token;
  where.text_at = where.start >= 0 && where.start <= size_ ? where.start : 0;
  where.text_size = 0;
  if (lookahead) {
    const engine_terminal moved = terminals_[static_cast<std::size_t>(tsp)];
    terminals_[static_cast<std::size_t>(tsp)] = where;
    push_terminal(moved);
  } else {
    push_terminal(where);
  }
  if (trace_transitions)
    out.put(fmt("state %5d on %4d %s ---> state %d\n", from, t.recover_token,
                token_name(t.recover_token).c_str(), target));
  if (trace_reductions && !trace_transitions)
    out.put(fmt("recover: state %d shifts %s\n", from, token_name(t.recover_token).c_str()));
  return target;
}

inline int parse_engine::slow_action(int state, int token) const {
  const engine_tables& t = *t_;
  if (const int any = t.any_actions[state]) return any;
  if (t.dense) return 0;  // a token beyond the rows is in no run
  const int sin = t.run_index[state];
  const int* const tokens = t.run_tokens + sin;
  int lo = 0, hi = t.run_index[state + 1] - sin - 2;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (tokens[mid] < token)
      lo = mid + 1;
    else if (tokens[mid] > token)
      hi = mid - 1;
    else
      return t.run_actions[sin + mid];
  }
  return 0;
}
