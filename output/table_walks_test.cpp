/*
 * Checks the parser table rows against a five-production grammar small enough to work out by hand.
 * A fixture runs the compile stages in memory, from tokens to lexers, and each test builds its
 * own. The tests then follow the rows outward: read straight from the automaton, with default
 * reductions, through a merged C++ file that is loaded back, and through the single section
 * writers. Rows from table_rows_of serve as the expected values in the later tests, so a failure
 * in the first one should be looked at before the others.
 */
#include "output/table_walks.h"

#include "automaton/test_build.h"
#include "output/output_stages.h"
#include "output/cpp_emitter.h"
#include "output/embed_emitter.h"
#include "output/graphviz_emitter.h"
#include "output/java_emitter.h"
#include "output/joos_writer.h"
#include "output/table_source_reader.h"
#include "regex/automaton_lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>


namespace {

// list ::= list a | a ; with a NULL-only production reached through start ::= list opt.
struct built_grammar {
  token_table tokens{0};
  production_table productions;
  code_block_list blocks;
  ordered_grammar grammar;
  // Built from grammar, so it must be declared after it; the lexers, filled from it, come last and
  // are destroyed first.
  automaton a{grammar};
  automaton_lexers lexers;

  // The stages of a compile run up to the lexers (with context_aware those of -k).
  explicit built_grammar(bool context_aware = false) {
    // The numbers below 6 belong to the table's own tokens, such as UNKNOWN 0, ERROR 1 and ANY 3.
    // The calls below then give start 6, list 7, opt 8, a 9 and b 10, and the tests rely on these
    // numbers.
    std::uint32_t next = 6;
    token* start = tokens.find_or_create("start", &next);
    token* list = tokens.find_or_create("list", &next);
    token* opt_tok = tokens.find_or_create("opt", &next);
    token* a_tok = tokens.find_or_create("a", &next);
    token* b_tok = tokens.find_or_create("b", &next);
    start->goal = 1;
    // The order of these calls fixes the production ids 1 to 5 that the tests use as row indexes;
    // id 0 stays unused.
    add({start, list, opt_tok});
    add({list, list, a_tok});
    add({list, a_tok});
    add({opt_tok, b_tok});
    add({opt_tok, tokens.null});
    // Keeps the stages' messages out of the test output. The capture must end before the
    // constructor returns, since googletest allows one stdout capture at a time and some tests
    // start their own.
    testing::internal::CaptureStdout();
    const int built = build_for_test(grammar, a, &tokens, &productions, &blocks);
    // Stays -1 when the build fails and the lexers are skipped, so the second check below fails as
    // well.
    int completed = -1;
    if (built == 0) {
      a.settle_actions(context_aware);
      lexer_options options;
      options.context_aware = context_aware;
      completed = build_lexers(a, options, lexers);
    }
    testing::internal::GetCapturedStdout();
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which googletest doesn't
    // support in a constructor.
    EXPECT_EQ(built, 0);
    EXPECT_EQ(completed, 0);
  }
  // The first symbol is the left side, the rest the right side.
  void add(std::initializer_list<token*> symbols) {
    auto p = std::make_unique<production>();
    for (token* t : symbols) p->tokens.append(t);
    p->nulls = 0;
    // Starts at 1 to pass over the left side. The count feeds the pop length in the reduction
    // rows, so {opt, NULL} must give 1.
    for (std::uint32_t i = 1; i < p->tokens.count(); ++i)
      if (p->tokens.get(i) == tokens.null) ++p->nulls;
    if (productions.add(p) != nullptr) ADD_FAILURE() << "duplicate";
  }
};

// Checks the layout that holds with and without default reductions: run s covers the entries from
// index[s] up to, but not including, index[s + 1]. A failed ASSERT leaves only this function; the
// calling test goes on.
void check_runs(const parser_table_rows& rows, int states) {
  // States 0 to N make N + 1 runs, and one closing offset lets the last run be measured like the
  // others.
  ASSERT_EQ(rows.transition_state_index.size(), static_cast<std::size_t>(states + 2));
  EXPECT_EQ(rows.transition_state_index[0], 0);
  EXPECT_EQ(rows.transition_state_index[1], 1);
  EXPECT_EQ(rows.transition_state_index.back(), static_cast<int>(rows.transition_tokens.size()));
  ASSERT_EQ(rows.transition_tokens.size(), rows.transition_actions.size());
  for (int s = 0; s <= states; ++s) {
    const int from = rows.transition_state_index[s], to = rows.transition_state_index[s + 1];
    // Even a state without actions has its terminator, so no run is empty.
    ASSERT_LT(from, to) << s;
    EXPECT_EQ(rows.transition_tokens[to - 1], 0) << s;  // the terminator
    EXPECT_EQ(rows.transition_actions[to - 1], 0) << s;
    // Strictly ascending also rules out two entries on one token. The terminator is left out, as
    // its 0 would break the order.
    for (int i = from + 1; i < to - 1; ++i) EXPECT_LT(rows.transition_tokens[i - 1], rows.transition_tokens[i]) << s;
  }
}

TEST(table_walks, rows_of_a_small_grammar) {
  built_grammar g;
  const int states = static_cast<int>(g.a.states.count());
  ASSERT_GT(states, 3);
  const parser_table_rows rows = table_rows_of(g.a, false);
  check_runs(rows, states);

  // Productions 1 to 5 and the filler row 0.
  ASSERT_EQ(rows.reductions.size(), 6u);
  EXPECT_EQ(rows.reductions[0].token, 0);
  EXPECT_EQ(rows.reductions[1].states, 2);     // start ::= list opt
  EXPECT_EQ(rows.reductions[1].terminals, 0);
  EXPECT_EQ(rows.reductions[2].states, 2);     // list ::= list a
  EXPECT_EQ(rows.reductions[2].terminals, 1);
  EXPECT_EQ(rows.reductions[5].states, 0);     // opt ::= NULL
  EXPECT_EQ(rows.reductions[5].terminals, 0);
  // Token 8 is opt, positive because the production has no scope.
  EXPECT_EQ(rows.reductions[5].token, 8);
  EXPECT_EQ(rows.productions[2], "list ::= list a");
  EXPECT_EQ(rows.productions[0], "");
  // The highest number is 10, for b, so the rows run from 0 to 10.
  ASSERT_EQ(rows.string_tokens.size(), 11u);
  EXPECT_EQ(rows.string_tokens[9], "a");
  EXPECT_EQ(rows.regex_tokens, rows.string_tokens);

  // Every reduce action names a production, every go-to a state.
  for (const int action : rows.transition_actions) {
    // A terminator's 0 passes both bounds; a reduction can go down to -5, for the last production.
    EXPECT_LE(action, states);
    EXPECT_LT(-action, 6);
  }

  const auto records = [&](bool sentinel) {
    std::vector<transition_record> out;
    // push_back copies the record, which the walk overwrites for its next visit.
    walk_transitions(g.a, sentinel, false, true, [&](const transition_record& r) { out.push_back(r); });
    return out;
  };
  const std::vector<transition_record> walk = records(false);
  EXPECT_EQ(walk.size(), rows.transition_tokens.size());
  const std::vector<transition_record> with_sentinel = records(true);
  // Indexes start at 0, so the record after the last entry carries the entry count.
  EXPECT_EQ(with_sentinel.back().index, static_cast<int>(rows.transition_tokens.size()));
  int traced = 0;
  for (const transition_record& r : walk)
    if (!r.end_of_state && r.state > 0) {
      ++traced;
      EXPECT_EQ(r.trace.compare(0, 6, "state "), 0);
    }
  // Fails if the loop above found nothing to check.
  EXPECT_GT(traced, 0);
}

TEST(table_walks, default_reductions) {
  built_grammar g;
  const int states = static_cast<int>(g.a.states.count());
  const parser_table_rows plain = table_rows_of(g.a, false);
  const parser_table_rows y = table_rows_of(g.a, true);
  check_runs(y, states);
  int reducing_states = 0;
  for (const state* s : g.a.states) {
    const int from = y.transition_state_index[s->number], to = y.transition_state_index[s->number + 1];
    // The same condition by which the walk chooses the single ANY entry.
    if (s->lr_rank == 0 && s->default_reduction < 0) {
      ++reducing_states;
      // The ANY entry and the terminator.
      ASSERT_EQ(to - from, 2);
      EXPECT_EQ(y.transition_tokens[from], 3);  // ANY
      EXPECT_EQ(y.transition_actions[from], s->default_reduction);
    } else {
      const int pf = plain.transition_state_index[s->number], pt = plain.transition_state_index[s->number + 1];
      // Compares only the lengths: a state that doesn't qualify must keep as many entries as in
      // the plain table.
      EXPECT_EQ(to - from, pt - pf);
    }
  }
  // Without such a state the branch for default reductions would go untested.
  EXPECT_GT(reducing_states, 0);
}

// A compile's merge into the default C++ template loads back into the same table set.
TEST(table_walks, merged_output_loads_back) {
  built_grammar g;
  g.grammar.source_file.base_name = "walks";
  g.grammar.source_file.directory = ".";
  g.grammar.source_file.source_name = "dir//walks.bnf";
  // The carriage return must not reach the output: the source comment checked below ends its lines
  // with a bare line feed, and the text's final line feed leaves an empty comment line.
  const std::string text = "start ::= list opt\r\n";
  // Held by pointer, so the string has to live until emit has run.
  g.grammar.source_file.text = &text;
  emit_options options;
  options.build_stamp = "Dec 18 2026 at 12:00:00";
  options.command_line = "kelp walks.bnf -o walks.cpp";
  options.output_file = ::testing::TempDir() + "kelp_walks_merge.cpp";
  const std::string& out = options.output_file;
  const output_tables built = build_tables(g.a, g.lexers, {});
  // The built set holds no transition entries; the writers read them from the automaton.
  EXPECT_EQ(built.tables.transition_tokens, nullptr);
  EXPECT_EQ(built.tables.transition_actions, nullptr);
  const parser_table_rows expected = table_rows_of(g.a, false);
  // The set still knows the entry count although its two arrays are null.
  EXPECT_EQ(built.tables.max_transition_tokens, static_cast<int>(expected.transition_tokens.size()));
  EXPECT_EQ(built.transitions->state_index(), expected.transition_state_index);
  testing::internal::CaptureStdout();
  EXPECT_EQ(emit(g.a, built, options), 0);
  // No template is named, so the message says "default" and then gives vogue, the one chosen for
  // the cpp extension.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "kelp: using internal template: default (vogue)\nkelp: output file is: " + out + "\n\n");
  // Binary mode keeps the line ends as written, so the searches below match exact bytes.
  std::ifstream in(out, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("\n#define APP_NAME \"walks\"\n\n"), std::string::npos);
  // The define folds the double slash of the source name into one, while the source comment
  // further down keeps it.
  EXPECT_NE(file.find("\n#define KELP_FILE_SOURCE     \"dir/walks.bnf\"\n"), std::string::npos);
  EXPECT_NE(file.find("\n// command line: kelp walks.bnf -o walks.cpp\n"), std::string::npos);
  EXPECT_NE(file.find("\n// source: dir//walks.bnf\n// -------------------\n// start ::= list opt\n// \n"), std::string::npos);
  // With no section writer or code block to answer it, this marker is copied through as it stands.
  EXPECT_NE(file.find("\n// >>>> kelp kelp_include\n"), std::string::npos);
  EXPECT_NE(file.find("        case    2 :  //  list ::= list a  \n"), std::string::npos);

  parser_tables loaded;
  std::string app_name;
  ASSERT_EQ(load_table_set(out.c_str(), loaded, app_name, {}), 0);
  EXPECT_EQ(app_name, "walks");
  // The loop below indexes both sides by this count, so a mismatch has to stop the test here.
  ASSERT_EQ(loaded.max_transition_tokens, static_cast<int>(expected.transition_tokens.size()));
  for (int i = 0; i < loaded.max_transition_tokens; ++i) {
    EXPECT_EQ(loaded.transition_tokens[i], expected.transition_tokens[i]) << i;
    EXPECT_EQ(loaded.transition_actions[i], expected.transition_actions[i]) << i;
  }
  EXPECT_EQ(loaded.standard_token_goal, 6);
  // Counts the unused row 0 along with the five productions.
  EXPECT_EQ(loaded.max_productions, 6);
  EXPECT_STREQ(loaded.productions[5], "opt ::= NULL");
  std::remove(out.c_str());
}

// The lexer rows come from the lexers built for the automaton, plain or context-aware (-k).
TEST(table_walks, lexer_rows_from_the_automaton) {
  for (const int k : {0, 1}) {
    SCOPED_TRACE(k);
    // The choice goes into both the settled actions and the lexers, so each pass needs a newly
    // built grammar.
    built_grammar g(k != 0);
    const output_tables built = build_tables(g.a, g.lexers, {});
    const parser_tables& t = built.tables;
    const output_lexer_tables lexer = output_lexer_tables_of(g.lexers);
    // More than the dummy row 0, so that real lexer states are compared.
    ASSERT_GT(lexer.block.max_states, 1);
    EXPECT_EQ(t.regex_lex_max_states, lexer.block.max_states);
    // 256 character columns, then SOL at 256 and EOL at 257.
    EXPECT_EQ(t.regex_lex_max_actions, 258);
    EXPECT_EQ(t.regex_lex_chars, 256);
    EXPECT_EQ(t.regex_lex_SOL, 256);
    EXPECT_EQ(t.regex_lex_EOL, 257);
    EXPECT_EQ(t.regex_lex_state_match[0], 1);  // row 0 matches ERROR
    // Cells lie row after row, 258 to a row: this is row 1, the first after the dummy, in the
    // column of 'a', at 258 + 97 = 355.
    EXPECT_EQ(t.regex_lex_state_action[258 + 'a'], lexer.block.state_action[258 + 'a']);
    // The merged file carries the same lexer and context tables.
    emit_options options;
    options.internal_template = "vogue";
    options.output_file = ::testing::TempDir() + "kelp_walks_lexer.cpp";
    const std::string& out = options.output_file;
    testing::internal::CaptureStdout();
    const int written = emit(g.a, built, options);
    // The messages are dropped; only the capture has to be closed before the checks.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, 0);
    parser_tables loaded;
    std::string app_name;
    ASSERT_EQ(load_table_set(out.c_str(), loaded, app_name, {}), 0);
    // Removed once loaded, so the comparisons below work from memory alone and a failure there
    // leaves no file behind.
    std::remove(out.c_str());
    EXPECT_NO_THROW(check_table_set(loaded));
    // The copies below read both arrays with the length taken from t, so the row counts must agree
    // first.
    ASSERT_EQ(loaded.regex_lex_max_states, t.regex_lex_max_states);
    EXPECT_EQ(std::vector<int>(loaded.regex_lex_state_action, loaded.regex_lex_state_action + 258 * t.regex_lex_max_states),
              std::vector<int>(t.regex_lex_state_action, t.regex_lex_state_action + 258 * t.regex_lex_max_states));
    // Guards the copies below in the same way; without contexts the count is 0 and both ranges are
    // empty.
    ASSERT_EQ(loaded.context_lex_max_states, t.context_lex_max_states);
    EXPECT_EQ(std::vector<int>(loaded.context_lex_state, loaded.context_lex_state + t.context_lex_max_states),
              std::vector<int>(t.context_lex_state, t.context_lex_state + t.context_lex_max_states));
    EXPECT_EQ(loaded.context_lex_contexts, t.context_lex_contexts);
    if (k) {
      EXPECT_GT(t.context_lex_contexts, 0);
      // One row for each state and one for index 0, as states are numbered from 1.
      EXPECT_EQ(t.context_lex_max_states, static_cast<int>(g.a.states.count()) + 1);
    } else {
      EXPECT_EQ(t.context_lex_contexts, 0);
      EXPECT_EQ(t.context_lex_max_states, 0);
    }
  }
}

// Every writer of sections 2 and 3 gives the same text from the runs that build_tables takes
// from the automaton's cells as from a table set holding the arrays of the same rows.
TEST(table_walks, writers_read_the_runs_as_they_read_arrays) {
  for (const bool y : {false, true}) {
    SCOPED_TRACE(y);
    built_grammar g;
    table_options options;
    options.default_reductions = y;
    const output_tables built = build_tables(g.a, g.lexers, options);
    parser_table_rows rows = table_rows_of(g.a, y);
    // table_rows_of leaves only placeholder lexer rows, and these have to be filled before the set
    // is made.
    fill_lexer_rows(g.lexers, rows);
    // The rows are moved into the set and must not be read afterwards.
    const parser_tables flat = make_parser_tables(std::move(rows), g.tokens);
    // Makes sure that this side really carries arrays; otherwise the comparison would prove
    // nothing.
    ASSERT_NE(flat.transition_tokens, nullptr);

    // Runs the same commands for either source: with runs given, the entries come from them, and
    // with null, from the arrays in t.
    const auto texts = [&](const parser_tables& t, const transition_runs* runs) {
      std::vector<std::string> out;
      cpp_emitter_input in;
      in.tables = &t;
      in.transitions = runs;
      in.tokens = &g.tokens;
      in.productions = &g.productions;
      cpp_emitter cpp(in);
      java_emitter java(in);
      generated_files files;
      joos_emitter joos(in, "walks", files);
      embed_emitter embed(embed_emitter_input{&t, runs, &g.tokens, &g.productions, nullptr, "walks", "walks.bnf", nullptr});
      std::unique_ptr<graphviz_emitter> graph =
          runs ? std::make_unique<graphviz_emitter>(t, *runs, 1) : std::make_unique<graphviz_emitter>(t, 1);
      // The order fixes the positions in the result; the last check of the test counts on the C++
      // tokens being at 0.
      const std::pair<template_commands*, const char*> commands[] = {
          {&cpp, "cpp_transition_tokens"},          {&cpp, "cpp_transition_actions"},
          {&cpp, "cpp_transition_state_index"},     {&java, "java_transition_tokens"},
          {&java, "java_transition_actions"},       {&joos, "joos_transition_tokens"},
          {&joos, "joos_transition_actions"},       {&joos, "joos_transition_state_index"},
          {&embed, "embed_tables"},                 {graph.get(), "graphviz_shift_transitions"},
          {graph.get(), "graphviz_reduce_transitions"},
      };
      for (const auto& [writer, command] : commands) {
        std::ostringstream text;
        EXPECT_EQ(writer->run(text, command, command, "  "), 0) << command;
        out.push_back(text.str());
      }
      // Read after all commands have run, so the data files that writers put aside are compared
      // too, by name and content.
      for (const auto& file : files.files()) out.push_back(file.first + ":" + file.second);
      return out;
    };
    const std::vector<std::string> from_runs = texts(built.tables, built.transitions.get());
    const std::vector<std::string> from_arrays = texts(flat, nullptr);
    ASSERT_EQ(from_runs.size(), from_arrays.size());
    for (std::size_t i = 0; i < from_runs.size(); ++i) EXPECT_EQ(from_runs[i], from_arrays[i]) << i;
    // Two empty texts would also be equal, so one is checked for real content.
    EXPECT_NE(from_runs[0].find("int transition_tokens[] = {"), std::string::npos);
  }
}

}  // namespace
