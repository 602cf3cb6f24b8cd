// The runtime scanner over hand-made lexer tables: longest match with back-up, line anchors,
// white-space modes, the loop guard, unrecognised input, context-aware start rows, traces.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/parser.h"
#include "runtime/parser_test_tables.h"

namespace {

// One scanned token as "number:text" with the text escaped, plus its position.
struct scanned {
  std::string token;
  int start, end, line_start, line_end;
};

std::vector<scanned> scan(parser& p, const std::string& input, int state = 0) {
  std::istringstream in(input);
  p.set_input_stream(in);
  std::vector<scanned> tokens;
  for (int guard = 0; guard < 100; ++guard) {
    const int token = p.get_token(state);
    const token_info& info = *p.terminal_token[p.tsp];
    tokens.push_back({std::to_string(token) + ":" + parser::escape_whitespace(p.terminal_stack[p.tsp]),
                      info.start, info.end, info.line_start, info.line_end});
    p.popterm();
    if (token == T_EOS || token == T_ERROR) break;
  }
  return tokens;
}

std::string joined(const std::vector<scanned>& tokens) {
  std::string s;
  for (const scanned& t : tokens) s += (s.empty() ? "" : ", ") + t.token;
  return s;
}

struct lex_case {
  std::string input;
  std::string expected;
};

bool operator==(const scanned& a, const scanned& b) {
  return a.token == b.token && a.start == b.start && a.end == b.end &&
         a.line_start == b.line_start && a.line_end == b.line_end;
}

std::ostream& operator<<(std::ostream& os, const scanned& t) {
  return os << t.token << " @" << t.start << ".." << t.end << " lines " << t.line_start << ".."
            << t.line_end;
}

// Scans each input without traces (the scanner's quick loop) and again with every trace (the
// loop through igetc): both must give the expected tokens at the same positions.
void expect_scans(const parser_tables& tables, const std::vector<lex_case>& cases,
                  int whitespace = ws_skip_all) {
  std::ostringstream out, traced_out;
  parser p(out), traced(traced_out);
  p.link(tables);
  traced.link(tables);
  p.whitespace_option(whitespace);
  traced.whitespace_option(whitespace);
  traced.lex_debug_option(ldl_everything);
  for (const lex_case& c : cases) {
    SCOPED_TRACE(parser::escape_whitespace(c.input));
    const std::vector<scanned> tokens = scan(p, c.input);
    EXPECT_EQ(joined(tokens), c.expected);
    EXPECT_EQ(scan(traced, c.input), tokens);
    EXPECT_EQ(*p.text, *traced.text);
  }
  EXPECT_EQ(out.str(), "");  // no trace was asked for
}

// Tokens 6 = "=", 7 = "==", 8 = /[a-z]+/.
parser_tables equals_tables() {
  lexer_block lexer(3);
  lexer.on(1, "=", 2).on_range(1, 'a', 'z', 3);
  lexer.on(2, "=", -7).matches(2, 6);
  lexer.on_range(3, 'a', 'z', 3).matches(3, 8);
  return lexer_tables(lexer, {"=", "==", "/[a-z]+/"});
}

// Tokens 6 = /a/, 7 = /ab*c/, 8 = /z/.
parser_tables backup_tables() {
  lexer_block lexer(3);
  lexer.on(1, "a", 2).on(1, "z", -8);
  lexer.on(2, "b", 3).on(2, "c", -7).matches(2, 6);
  lexer.on(3, "b", 3).on(3, "c", -7);
  return lexer_tables(lexer, {"/a/", "/ab*c/", "/z/"});
}

}  // namespace

TEST(lexer, longest_match_and_back_up) {
  expect_scans(equals_tables(), {
                                    {"=a", "6:=, 8:a, 2:"},
                                    {"==", "7:==, 2:"},
                                    {"===", "7:==, 6:=, 2:"},
                                    {"ab = cd", "8:ab, 6:=, 8:cd, 2:"},
                                });
  expect_scans(backup_tables(), {
                                    {"abbd", "6:a, 1:bbd"},  // back up to the first b
                                    {"abbc", "7:abbc, 2:"},
                                    {"abz", "6:a, 1:bz"},
                                    {"aa", "6:a, 6:a, 2:"},
                                    {"ab", "6:a, 1:b"},  // end of input past the match
                                });
}

TEST(lexer, back_up_restores_offsets_and_lines) {
  // Token 7 = /a\n*c/ reads across line feeds before it fails; the back-up must give them back.
  lexer_block lexer(3);
  lexer.on(1, "a", 2).on(1, "z", -8);
  lexer.on(2, "\n", 3).on(2, "c", -7).matches(2, 6);
  lexer.on(3, "\n", 3).on(3, "c", -7);
  std::ostringstream out;
  parser p(out);
  p.link(lexer_tables(lexer, {"/a/", "/a\\n*c/", "/z/"}));
  const std::vector<scanned> tokens = scan(p, "a\n\nz\r\na\n\nc");
  ASSERT_EQ(joined(tokens), "6:a, 8:z, 7:a\\n\\nc, 2:");
  EXPECT_EQ(tokens[0].start, 0);
  EXPECT_EQ(tokens[0].end, 0);
  EXPECT_EQ(tokens[1].start, 3);
  EXPECT_EQ(tokens[1].line_start, 3);
  EXPECT_EQ(tokens[2].start, 6);
  EXPECT_EQ(tokens[2].line_start, 4);
  EXPECT_EQ(tokens[2].end, 9);
  EXPECT_EQ(tokens[2].line_end, 6);
  EXPECT_EQ(p.ioline, 6);
}

TEST(lexer, start_and_end_of_line_anchors) {
  // 6 = /^#[a-z]*/, 7 = /[a-z]+/, 8 = /#/: row 2 is the state after the SOL step.
  lexer_block sol(4);
  sol.on_sol(1, 2).on_range(1, 'a', 'z', 3).on(1, "#", -8);
  sol.on(2, "#", 4).on_range(2, 'a', 'z', 3);
  sol.on_range(3, 'a', 'z', 3).matches(3, 7);
  sol.on_range(4, 'a', 'z', 4).matches(4, 6);
  expect_scans(lexer_tables(sol, {"/^#[a-z]*/", "/[a-z]+/", "/#/"}),
               {
                   {"#a\nb #c\n#d", "6:#a, 7:b, 8:#, 7:c, 6:#d, 2:"},
                   {"x#y", "7:x, 8:#, 7:y, 2:"},
                   {"\n\n#", "6:#, 2:"},
               });

  // 6 = /x$/: the EOL column takes the line end or the end of input.
  lexer_block eol(2);
  eol.on(1, "x", 2).on_eol(2, -6);
  expect_scans(lexer_tables(eol, {"/x$/"}), {
                                                {"x", "6:x, 2:"},
                                                {"x\nx", "6:x, 6:x, 2:"},
                                                {"x\r\n", "6:x, 2:"},
                                                {"xy", "1:xy"},
                                            });
}

TEST(lexer, loop_guard_on_repeated_empty_match) {
  // 6 = /a*/ matches the empty text in the start row, 7 = /b/.
  lexer_block lexer(2);
  lexer.on(1, "a", 2).on(1, "b", -7).matches(1, 6);
  lexer.on(2, "a", 2).matches(2, 6);
  expect_scans(lexer_tables(lexer, {"/a*/", "/b/"}),
               {
                   {"c", "6:, 1:"},         // the second empty match is an error
                   {"", "6:, 2:"},          // at end of input it is the end
                   {"aac", "6:aa, 1:"},     // an empty match right after the same token
                   {"ab c", "6:a, 7:b, 6:, 1:"},  // white space read: not a loop
               });
}

TEST(lexer, empty_match_after_read_characters_is_not_repeated) {
  // 6 = /x*/ (the empty match of the start row) and 7 = /abc/: on "ab!" the scan reads ab,
  // keeps only the empty match and backs up. Returned again at the same place it would loop
  // for ever; the second time the characters are reported as unrecognised instead.
  lexer_block lexer(3);
  lexer.on(1, "a", 2).matches(1, 6);
  lexer.on(2, "b", 3);
  lexer.on(3, "c", -7);
  expect_scans(lexer_tables(lexer, {"/x*/", "/abc/"}), {
                                                           {"abc", "7:abc, 2:"},
                                                           {"ab!", "6:, 1:ab!"},
                                                       });
}

TEST(lexer, empty_matches_taking_turns_end) {
  // Context rows 1 and 2 match the empty text as tokens 6 and 7: a parser alternating between
  // states 1 and 2 would get empty tokens for ever; after a thousand the scanner gives up.
  lexer_block lexer(2);
  lexer.matches(1, 6).matches(2, 7);
  parser_tables tables = lexer_tables(lexer, {"/x*/", "/y*/"});
  tables.context_lex_contexts = 2;
  tables.context_lex_max_states = 3;
  tables.context_lex_state = tables.owned_storage().keep(std::vector<int>{1, 1, 2});
  std::ostringstream out;
  parser p(out);
  p.link(tables);
  std::istringstream in("z");
  p.set_input_stream(in);
  int count = 0;
  for (; count < 5000; ++count) {
    const int token = p.get_token(1 + count % 2);
    p.popterm();
    if (token == T_ERROR) break;
    ASSERT_EQ(token, 6 + count % 2);
  }
  EXPECT_EQ(count, 1000);
}

TEST(lexer, carriage_returns_never_in_token_texts) {
  // 6 = /[a-z]+/, 7 = /\n/, 8 = /;/.
  lexer_block lexer(2);
  lexer.on_range(1, 'a', 'z', 2).on(1, "\n", -7).on(1, ";", -8);
  lexer.on_range(2, 'a', 'z', 2).matches(2, 6);
  const parser_tables tables = lexer_tables(lexer, {"/[a-z]+/", "/\\n/", "/;/"});
  expect_scans(tables, {{"ab\r\ncd\r\n;\r\n", "6:ab, 6:cd, 8:;, 2:"}});
  expect_scans(tables, {{"ab\r\ncd;\r\r\n", "6:ab, 7:\\n, 6:cd, 8:;, 7:\\n, 2:"}}, ws_skip_eol);
  // Only the skip-all mode takes a carriage return that follows no token character.
  expect_scans(tables, {{"ab\r\n\r\n", "6:ab, 7:\\n, 7:\\n, 2:"}, {"ab \r\n", "6:ab, 1:\\r\\n"}},
               ws_skip_eol);
  expect_scans(tables, {{"ab\r\n;", "6:ab, 7:\\n, 8:;, 2:"}}, ws_dont_skip);
}

TEST(lexer, tokens_longer_than_a_read_block) {
  // 6 = /a/, 7 = /ab*;/, 8 = /b+/: a long run of b after a, without ";", is backed up whole.
  lexer_block lexer(4);
  lexer.on(1, "a", 2).on(1, "b", 4);
  lexer.on(2, "b", 3).on(2, ";", -7).matches(2, 6);
  lexer.on(3, "b", 3).on(3, ";", -7);
  lexer.on(4, "b", 4).matches(4, 8);
  const parser_tables tables = lexer_tables(lexer, {"/a/", "/ab*;/", "/b+/"});
  const std::string bs(1000, 'b');
  const std::string blanks(700, ' ');
  expect_scans(tables, {{blanks + "a" + bs + ";" + blanks + "a" + bs + "\r\n" + bs,
                         "7:a" + bs + ";, 6:a, 8:" + bs + ", 8:" + bs + ", 2:"}});
}

TEST(lexer, white_space_modes) {
  lexer_block lexer(2);
  lexer.on_range(1, 'a', 'z', 2).on(1, "\n", -7);
  lexer.on_range(2, 'a', 'z', 2).matches(2, 6);
  const parser_tables tables = lexer_tables(lexer, {"/[a-z]+/", "/\\n/"});
  expect_scans(tables, {{" a\t\n\f b \n", "6:a, 6:b, 2:"}}, ws_skip_all);
  expect_scans(tables, {{" a\t\nb \n", "6:a, 7:\\n, 6:b, 7:\\n, 2:"}, {"a\f", "6:a, 1:\\x0C"}},
               ws_skip_eol);
  expect_scans(tables, {{"a\nb", "6:a, 7:\\n, 6:b, 2:"}, {"a b", "6:a, 1: b"}}, ws_dont_skip);
}

TEST(lexer, unrecognised_input_text) {
  // 6 = /abc/.
  lexer_block lexer(3);
  lexer.on(1, "a", 2).on(2, "b", 3).on(3, "c", -6);
  expect_scans(lexer_tables(lexer, {"/abc/"}),
               {
                   {"!12345678901234567890", "1:!1234567890123456..."},  // 17 and "..."
                   {"!1234567890123456", "1:!1234567890123456"},      // exactly 17: no dots
                   {"!12345678901234567", "1:!1234567890123456..."},
                   {"abc!", "6:abc, 1:!"},
                   {"abx", "1:abx"},  // the characters the scan took stay in the text
                   {"ab", "1:ab"},
                   {"!\r\n2", "1:!\\n2"},
               });
}

TEST(lexer, unrecognised_input_position) {
  lexer_block lexer(1);
  lexer.on(1, "a", -6);
  std::ostringstream out;
  parser p(out);
  p.link(lexer_tables(lexer, {"/a/"}));
  const std::vector<scanned> tokens = scan(p, "a a\n !xy\nz");
  ASSERT_EQ(joined(tokens), "6:a, 6:a, 1:!xy\\nz");
  EXPECT_EQ(tokens[2].start, 5);
  EXPECT_EQ(tokens[2].line_start, 2);
  EXPECT_EQ(tokens[2].end, 9);
  EXPECT_EQ(tokens[2].line_end, 3);
}

TEST(lexer, context_aware_start_rows) {
  // Ordinary lexer (rows 1-2): 6 = /[a-z]+/, 7 = /[0-9]/; a second lexer (row 3): digits only.
  lexer_block lexer(3);
  lexer.on_range(1, 'a', 'z', 2).on_range(1, '0', '9', -7);
  lexer.on_range(2, 'a', 'z', 2).matches(2, 6);
  lexer.on_range(3, '0', '9', -7);
  parser_tables tables = lexer_tables(lexer, {"/[a-z]+/", "/[0-9]/"});
  tables.context_lex_contexts = 2;
  tables.context_lex_max_states = 4;
  tables.context_lex_state = tables.owned_storage().keep(std::vector<int>{1, 1, 3, 0});

  std::ostringstream out;
  parser p(out);
  p.link(tables);
  EXPECT_EQ(joined(scan(p, "ab1", 1)), "6:ab, 7:1, 2:");
  EXPECT_EQ(joined(scan(p, "1ab", 2)), "7:1, 1:ab");
  EXPECT_EQ(joined(scan(p, " x", 3)), "1:x");  // a state that accepts no input
  EXPECT_EQ(joined(scan(p, "  ", 3)), "2:");
  p.kflag = 1;  // context lexer switched off
  EXPECT_EQ(joined(scan(p, "1ab", 2)), "7:1, 6:ab, 2:");

  p.kflag = 0;
  p.lex_debug_option(ldl_states);
  scan(p, "1", 2);
  EXPECT_NE(out.str().find("lex:init:dfa: using context aware lexer, starting at state 2 = dfa 3\n"),
            std::string::npos);
  p.kflag = 1;
  scan(p, "1", 2);
  EXPECT_NE(out.str().find("lex:init:dfa: using ordinary lexer, starting at dfa = 1\n"),
            std::string::npos);
}

TEST(lexer, no_lexer_tables) {
  std::ostringstream out;
  parser p(out);
  p.link(lexer_tables(lexer_block(0), {}));
  EXPECT_EQ(joined(scan(p, "abc")), "1:abc");
  EXPECT_EQ(joined(scan(p, " \n")), "2:");
}

TEST(lexer, trace_lines_at_their_levels) {
  // /[a-z]+/ on "ab" and end of input shows every kind of line up to level 12.
  lexer_block lexer(2);
  lexer.on_range(1, 'a', 'z', 2);
  lexer.on_range(2, 'a', 'z', 2).matches(2, 6);
  const parser_tables tables = lexer_tables(lexer, {"/[a-z]+/"}, {"/word/"});
  struct row {
    int level;
    std::string line;
  };
  const row rows[] = {
      {1, "lex: next token is {6 /word/ = \"ab\"}\n"},
      {1, "lex: next token is {2 EOS = \"\"}\n"},
      {2, "       1: ab\n          ^^\n\n"},
      {3, "lex: tin.line_start = 1, tin.start = 0, tin.line_end = 1, tin.end = 1\n"},
      {4, "\n----------------------\n"},
      {4, "lex:found: sol:0 eol:1 c = xFFFFFFFF 'EOF', returning token 6\n"},
      {4, "lex:EOF:S0E1:EOL$0: no more input, returning token: EOS\n"},
      {5, "lex:match: potential match token is {6 /word/ = \"a\"}\n"},
      {6, "lex:init:dfa: using ordinary lexer, starting at dfa = 1\n"},
      {6, "lex:entry: s:+0001 m:+0000 sol:1 eol:0 word = \"\" c = 'a'\n"},
      {6, "lex:entry: s:+0002 m:+0006 sol:0 eol:0 word = \"a\" c = 'b'\n"},
      {7, "lex:Cto+: transition on a to 2 {\n"},
      {7, "} \n"},
      {7, "lex:EOF: break\n"},
      {8, "    lex:Cto+: c = x62 'b'\n"},
      {8, "lex:found: word = \"ab\", c = 'EOF', backup = q - rq = 2 - 2 = 0\n"},
      {9, "lex:in: sol:1 eol:0 c = x61 'a'\n"},
      {9, "lex:out: sol:0 eol:1 c = xFFFFFFFF 'EOF'\n"},
      {10, "lex:found: ungets not required, c = 'EOF' still valid\n"},
      {11, "lex:EOF:S0E1:EOL$: eol consumed\n"},
      {12, "lex:^SOL0: no SOL transition\n"},
      {12, "lex:EOL$0: no EOL transition\n"},
      {12, "lex:EOF:S0E1:EOL$0: no EOL transition\n"},
  };
  std::vector<std::string> outputs;
  for (int level = 0; level <= 13; ++level) {
    std::ostringstream out;
    parser p(out);
    p.link(tables);
    p.lex_debug_option(level);
    EXPECT_EQ(joined(scan(p, "ab")), "6:ab, 2:");
    outputs.push_back(out.str());
  }
  EXPECT_EQ(outputs[0], "");
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(outputs[r.level - 1].find(r.line), std::string::npos);
    EXPECT_NE(outputs[r.level].find(r.line), std::string::npos);
    EXPECT_NE(outputs[13].find(r.line), std::string::npos);
  }
}

TEST(lexer, back_up_and_white_space_traces) {
  std::ostringstream out;
  parser p(out);
  p.link(backup_tables());
  p.lex_debug_option(ldl_everything);
  EXPECT_EQ(joined(scan(p, " abbd")), "6:a, 1:bbd");
  const std::string trace = out.str();
  for (const char* line : {
           "    lex:in:is_space:20 ' '\n",
           "lex:found: word = \"abb\", c = 'd', backup = q - rq = 3 - 1 = 2\n",
           "lex:found: ungets required, backing up 2 chars\n",
           "lex:found: word = \"a\", ungetbuf = \"bd\", c = 'b', backup = q - rq = 3 - 1 = 2\n",
           "lex:unrecognised: returning token: ERROR\n",
           "lex:Cto0: break on to dfa == 0\n",
       }) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

TEST(lexer, sol_eol_traces) {
  lexer_block lexer(3);
  lexer.on_sol(1, 2).on(2, "x", 3).on_eol(3, -6);
  std::ostringstream out;
  parser p(out);
  p.link(lexer_tables(lexer, {"/^x$/"}));
  p.lex_debug_option(ldl_sol_eol);
  EXPECT_EQ(joined(scan(p, "x")), "6:x, 2:");
  const std::string trace = out.str();
  for (const char* line : {"lex:^SOL: sol consumed\n", "lex:^SOL+: transition on SOL --> 2\n",
                           "lex:EOL$: eol consumed\n", "lex:EOL$-: immediate match to token: 6\n",
                           "lex:EOF:S0E0: no more input, returning token: EOS\n"}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

TEST(lexer, push_back_and_read_ahead) {
  std::ostringstream out;
  parser p(out);
  std::istringstream in("ab\ncd\nef");
  EXPECT_EQ(p.set_input_stream(in), 'a');
  EXPECT_EQ(p.sol, 1);
  EXPECT_EQ(p.igetc(), 'b');
  EXPECT_EQ(p.igetc(), '\n');
  EXPECT_EQ(p.ioline, 2);
  EXPECT_EQ(p.eol, 1);
  p.ungets("b\n");
  EXPECT_EQ(p.ioline, 1);
  EXPECT_EQ(p.cpos, 1);
  EXPECT_EQ(p.unget_buffer(), "b\n");
  EXPECT_EQ(p.igetc(), 'b');
  EXPECT_EQ(p.unget_buffer(), "\n");
  // read_ahead completes the line at the end of the text and keeps the scan where it was.
  EXPECT_EQ(p.igetc(), '\n');
  EXPECT_EQ(p.igetc(), 'c');
  p.read_ahead();
  EXPECT_EQ(*p.text, "ab\ncd\n");
  EXPECT_EQ(p.igetc(), 'd');
  EXPECT_EQ(p.igetc(), '\n');
  EXPECT_EQ(p.igetc(), 'e');
  EXPECT_EQ(p.igetc(), 'f');
  EXPECT_EQ(p.igetc(), parser::eof);
  EXPECT_EQ(p.eol, 1);
  EXPECT_EQ(p.igetc(), parser::eof);
  EXPECT_EQ(p.eol, 0);
  EXPECT_EQ(*p.text, "ab\ncd\nef");
}

TEST(lexer, scanning_after_foreign_push_back) {
  // Characters pushed back that the stream never gave are scanned like any other, with and
  // without traces alike.
  std::vector<std::string> seen[2];
  for (int traced = 0; traced < 2; ++traced) {
    std::ostringstream out;
    parser p(out);
    p.link(equals_tables());
    if (traced) p.lex_debug_option(ldl_everything);
    std::istringstream in("ab = cd ef");
    p.set_input_stream(in);
    for (int k = 0; k < 8; ++k) {
      if (k == 1) p.ungets("xyz == x=");
      const int token = p.get_token(0);
      const token_info& info = *p.terminal_token[p.tsp];
      seen[traced].push_back(std::to_string(token) + ":" + p.terminal_stack[p.tsp] + "@" +
                             std::to_string(info.start) + ".." + std::to_string(info.end));
      p.popterm();
      if (token == T_EOS) break;
    }
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"8:ab@0..1", "8:xyz@-6..-4", "7:==@-2..-1",
                                                "8:x@1..1", "7:==@2..3", "8:cd@5..6", "8:ef@8..9",
                                                "2:@10..9"}));
}

TEST(lexer, printable_forms) {
  std::ostringstream out;
  parser p(out);
  EXPECT_EQ(p.printable(parser::eof), "EOF");
  EXPECT_EQ(p.printable(256), "^SOL");
  EXPECT_EQ(p.printable(257), "EOL$");
  EXPECT_EQ(p.printable('a'), "a");
  EXPECT_EQ(p.printable('\n'), "\\x0A");
  EXPECT_EQ(p.printable(200), "\\xC8");
}

TEST(lexer, multi_megabyte_input) {
  // About 3.5 MB of numbers and plus signs over many lines.
  std::string input;
  const std::string line = "12345 + 6789 + (42)\r\n";
  const int lines = 170000;
  input.reserve(line.size() * lines);
  for (int i = 0; i < lines; ++i) input += line;
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  std::istringstream in(input);
  p.set_input_stream(in);
  long tokens = 0, numbers = 0;
  int last_line = 0;
  for (;;) {
    const int token = p.get_token(0);
    if (token == E_NUM) {
      ++numbers;
      EXPECT_EQ(p.terminal_stack[p.tsp].find('\r'), std::string::npos);
    }
    last_line = p.terminal_token[p.tsp]->line_start;
    p.popterm();
    if (token == T_EOS || token == T_ERROR) {
      EXPECT_EQ(token, T_EOS);
      break;
    }
    ++tokens;
  }
  EXPECT_EQ(tokens, 7L * lines);
  EXPECT_EQ(numbers, 3L * lines);
  EXPECT_EQ(last_line, lines + 1);
  EXPECT_EQ(p.text->size(), input.size());
}
