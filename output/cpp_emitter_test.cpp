/*
 * Runs the section writers over a small fixture grammar and compares the text they write, down to
 * blanks and empty lines. A setup object owns the fixture, the tables measured from it and a
 * grammar source; it hands pointers to these to a fresh emitter for each section it is asked for.
 * Tests that need other rows change or replace the fixture and measure new tables first. The
 * layout checked here is also what the table source reader takes as input, so an expected text
 * that has to change means a change of format.
 */
#include "output/cpp_emitter.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "output/table_fixture.h"
#include "support/text.h"

namespace {

// Owns the data that input() points to, so it has to outlive the emitters built from it. A test
// may change a member between two calls of section, and the next call reads it through the
// pointers.
struct emitter_setup {
  table_fixture f;
  // Has to stay below f: members are initialised in the order of their declaration, and this one
  // reads the fixture.
  parser_tables tables = make_parser_tables(f.rows, f.tokens);
  // Has carriage returns, an empty line and a final newline, the cases the listing treats
  // specially.
  std::string source = "start ::= a\r\n\r\nb ::= c\n";
  cpp_emitter_input input() {
    cpp_emitter_input in;
    in.tables = &tables;
    in.tokens = &f.tokens;
    in.productions = &f.productions;
    in.grammar_file_name = "calc.bnf";
    in.grammar_source = &source;
    return in;
  }
  std::string section(const std::string& command, const std::string& indent = "") {
    // A new emitter for each call, so no language is left over from an earlier java_ command.
    cpp_emitter e(input());
    std::ostringstream out;
    EXPECT_EQ(e.run(out, command, "", indent), 0) << command;
    return out.str();
  }
};

TEST(cpp_table_counts, measured_on_the_rows) {
  emitter_setup s;
  const parser_tables& t = s.tables;
  EXPECT_EQ(t.max_tokens, 11);
  // The longest_ measures are one more than the number of characters: this name has 22, "expr ::=
  // expr + a" has 17 and gives 18, and "/x+/" has 4 and gives 5.
  EXPECT_EQ(t.longest_token_name, 23);  // TOK_SLASH_x_PLUS_SLASH
  // One cell for state 0 and three for each of states 1 to 3, their closing zeros included.
  EXPECT_EQ(t.max_transition_tokens, 10);
  // Four states and the closing end value.
  EXPECT_EQ(t.max_transition_state_index, 5);
  EXPECT_EQ(t.max_reductions, 4);
  EXPECT_EQ(t.max_reduction_terminals, 2);
  EXPECT_EQ(t.longest_string_token, 8);
  EXPECT_EQ(t.longest_regex_token, 9);
  EXPECT_EQ(t.max_input_tokens, 4);
  EXPECT_EQ(t.longest_input_token_text, 5);
  EXPECT_EQ(t.longest_input_token_name, 23);
  EXPECT_EQ(t.longest_production, 18);
  EXPECT_EQ(t.standard_token_goal, 9);
  EXPECT_EQ(t.context_lex_max_states, 4);
}

// The texts that the source forms write without an escaped copy are exactly those that
// escape_string gives back as they are.
TEST(cpp_table_counts, texts_that_escape_to_themselves) {
  for (int c = 0; c < 256; ++c) {
    // The byte is appended as a char, so for 0 it lies inside the text and does not end it.
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    EXPECT_EQ(escapes_to_itself(text), escape_string(text) == text) << c;
  }
  EXPECT_TRUE(escapes_to_itself(""));
}

TEST(cpp_sections, tokens) {
  emitter_setup s;
  const std::string text = s.section("cpp_tokens");
  // The first 52 characters reach just past the bare empty line, to the # of the first define.
  EXPECT_EQ(text.substr(0, 52), "int max_tokens = 11;\nint longest_token_name = 23;\n\n#");
  // The name padded to longest_token_name columns, a blank, the number in 4 columns.
  EXPECT_NE(text.find("\n#define TOK_UNKNOWN" + std::string(16, ' ') + "0\n#define TOK_ERROR" + std::string(18, ' ') + "1\n"),
            std::string::npos);
  // Five blanks: one pads 22 characters to 23 columns, one separates, and three belong to the
  // 4-column number.
  EXPECT_NE(text.find("\n#define TOK_SLASH_x_PLUS_SLASH     8\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nint max_standard_tokens = 4;\nint longest_standard_token_name = 21;\n\n"
                      "#define STANDARD_TOKEN_ERROR  TOK_ERROR\n#define STANDARD_TOKEN_EOS    TOK_EOS\n"
                      "#define STANDARD_TOKEN_ANY    TOK_ANY\n#define STANDARD_TOKEN_GOAL   TOK_expr\n"),
            std::string::npos);
  // Drops the goal from the token table alone; the sections see it through the pointer, and the
  // alias falls back to its own name.
  s.f.tokens.goal = nullptr;
  EXPECT_NE(s.section("cpp_tokens").find("#define STANDARD_TOKEN_GOAL   STANDARD_TOKEN_GOAL\n"), std::string::npos);
}

TEST(cpp_sections, define_lines_pad_to_longest_token_name) {
  // Longest define name TOK_UNKNOWN (11 characters): five blanks between it and the 0.
  token_table tokens(0);
  // The id find_or_create gives the new token, which is the 6 in the TOK_s line below.
  std::uint32_t next = 6;
  tokens.goal = tokens.find_or_create("s", &next);
  parser_table_rows rows;
  parser_tables t = make_parser_tables(rows, tokens);
  EXPECT_EQ(t.longest_token_name, 12);
  cpp_emitter_input in;
  in.tables = &t;
  in.tokens = &tokens;
  std::ostringstream out;
  cpp_emitter(in).cpp_tokens(out, "");
  EXPECT_NE(out.str().find("\n#define TOK_UNKNOWN     0\n"), std::string::npos);
  // Eleven blanks: 7 pad the 5 characters to 12 columns, one separates, and 3 belong to the
  // number.
  EXPECT_NE(out.str().find("\n#define TOK_s           6\n"), std::string::npos);
  tokens.goal = nullptr;
  // With no goal, STANDARD_TOKEN_GOAL itself counts as a name: 19 characters and one more.
  EXPECT_EQ(make_parser_tables(rows, tokens).longest_token_name, 20);
}

TEST(cpp_sections, transitions_and_index) {
  emitter_setup s;
  // The number after @ is the row's start in the array: state 1 starts at 1 and takes three cells,
  // so state 2 starts at 4. Each row closes with token 0, TOK_UNKNOWN.
  EXPECT_EQ(s.section("cpp_transition_tokens"),
            "int max_transition_tokens = 10;\n\nint transition_tokens[] = {\n"
            "    /*    0 @     0 */    TOK_UNKNOWN, \n"
            "    /*    1 @     1 */    TOK_a, TOK_expr, TOK_UNKNOWN, \n"
            "    /*    2 @     4 */    TOK_EOS, TOK_PLUS, TOK_UNKNOWN, \n"
            "    /*    3 @     7 */    TOK_EOS, TOK_PLUS, TOK_UNKNOWN, \n"
            "};\n");
  // The same rows and offsets as in the token section, cell for cell, with a 0 where that has
  // TOK_UNKNOWN. The tab also stands on the otherwise empty line.
  EXPECT_EQ(s.section("cpp_transition_actions", "\t"),
            "\tint max_transition_actions = 10;\n\t\n\tint transition_actions[] = {\n"
            "\t    /*    0 @     0 */       0, \n"
            "\t    /*    1 @     1 */       2,    3,    0, \n"
            "\t    /*    2 @     4 */      -1,   -1,    0, \n"
            "\t    /*    3 @     7 */      -3,    2,    0, \n"
            "\t};\n");
  // The last value, 10, is the end of state 3's row, so a row's length is the difference of two
  // neighbours.
  EXPECT_EQ(s.section("cpp_transition_state_index", "  "),
            "  int max_transition_state_index = 5;\n  \n  int transition_state_index[] = {\n"
            "           0,      1,      4,      7,     10, \n  };\n");
}

TEST(cpp_sections, wrapped_rows_break_before_column_120) {
  std::ostringstream out;
  std::vector<row_cell> cells;
  for (int i = 0; i < 20; ++i) cells.push_back({"TOK_abc, ", 9});
  write_wrapped_row(out, "\t", std::string(26, 'p'), cells);
  // 26 + 10 * 9 = 116 fits, an 11th cell would reach 125.
  const std::string line1 = "\t" + std::string(26, 'p') + [] { std::string s; for (int i = 0; i < 10; ++i) s += "TOK_abc, "; return s; }();
  // The other ten cells, under a blank margin as wide as the prefix; substr(27) drops the tab and
  // the 26 prefix characters. No newline follows, because ending the row is left to the caller.
  const std::string line2 = "\t" + std::string(26, ' ') + line1.substr(27);
  EXPECT_EQ(out.str(), line1 + "\n" + line2);

  std::ostringstream exact;
  // The second cell would bring the line to 120 columns, so it moves down; with an empty prefix
  // there is no margin before it.
  write_wrapped_row(exact, "", "", {{std::string(119, 'x'), 119}, {"y", 1}});
  EXPECT_EQ(exact.str(), std::string(119, 'x') + "\ny");

  // The index row: 4 + 14 * 8 = 116, so 14 values to a line.
  table_fixture f;
  f.rows.transition_state_index.clear();
  // Thirty values fill two lines of 14 and leave 28 and 29 for a third.
  for (int i = 0; i < 30; ++i) f.rows.transition_state_index.push_back(i);
  parser_tables t = make_parser_tables(f.rows, f.tokens);
  cpp_emitter_input in;
  in.tables = &t;
  in.tokens = &f.tokens;
  cpp_emitter e(in);
  std::ostringstream index;
  e.cpp_transition_state_index(index, "\t");
  std::istringstream lines(index.str());
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Three heading lines, three lines of values and the closing brace. ASSERT stops the test here,
  // since the lines below index into the vector.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[3].size(), 1u + 4 + 14 * 8);
  EXPECT_EQ(all[4].substr(0, 5), "\t    ");
  EXPECT_EQ(all[5], "\t    " + std::string("    28,     29, "));
}

TEST(cpp_sections, reductions_and_strings) {
  emitter_setup s;
  // Row 0 is a filler, so that a reduction's index is its production number. The column before the
  // name holds a blank or the minus sign.
  EXPECT_EQ(s.section("cpp_reductions"),
            "int max_reductions = 4;\nint max_reduction_terminals = 2;\n\nreduction reductions[] = {\n"
            "    /*    0 */    TOK_UNKNOWN, 0, 0, \n"
            "    /*    1 */    TOK_expr, 1, 1, \n"
            "    /*    2 */    TOK_expr, 3, 2, \n"
            "    /*    3 */   -TOK_list, 0, 0, \n"
            "};\n");
  const std::string strings = s.section("cpp_string_tokens");
  EXPECT_EQ(strings.substr(0, 75), "int max_string_tokens = 11;\nint longest_string_token = 8;\n\nchar *string_tok");
  // Token 8 has both a text and a name, so the one not used as the string follows in a comment. A
  // token with a single spelling, such as 7, has no comment.
  EXPECT_NE(strings.find("\n    /*    7 */ \"+\",\n    /*    8 */ \"/x+/\", // /number/\n"), std::string::npos);
  const std::string regex = s.section("cpp_regex_tokens");
  EXPECT_NE(regex.find("int max_regex_tokens = 11;\nint longest_regex_token = 9;\n\nchar *regex_tokens[] = {\n"), std::string::npos);
  // The same token with the two swapped.
  EXPECT_NE(regex.find("\n    /*    8 */ \"/number/\", // /x+/\n    /*    9 */ \"expr\",\n"), std::string::npos);
  // The rows stand in the byte order of their texts, +, / and a, not in the order of their ids.
  // The closing NULL row is the fourth of the count.
  EXPECT_EQ(s.section("cpp_input_tokens"),
            "int max_input_tokens = 4;\nint longest_input_token_text = 5;\nint longest_input_token_name = 23;\n\n"
            "token_text input_tokens[] = {\n"
            "    /*    7 */ \"+\", TOK_PLUS,\n"
            "    /*    8 */ \"/x+/\", TOK_SLASH_x_PLUS_SLASH,\n"
            "    /*    6 */ \"a\", TOK_a,\n"
            "    NULL, 0,\n};\n");
  // Production 0 is an empty string, which keeps index and production number equal; an empty
  // right-hand side is shown as NULL.
  EXPECT_EQ(s.section("cpp_productions"),
            "int max_productions = 4;\nint longest_production = 18;\n\nchar *productions[] = {\n"
            "    /*    0 */ \"\",\n    /*    1 */ \"expr ::= a\",\n    /*    2 */ \"expr ::= expr + a\",\n"
            "    /*    3 */ \"list ::= NULL\",\n};\n");
}

TEST(cpp_sections, lexer_tables) {
  emitter_setup s;
  const std::string text = s.section("cpp_regex_lex", "\t");
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Guards the fixed indexes used below.
  ASSERT_GE(all.size(), 24u);
  EXPECT_EQ(all[0], "\tint regex_lex_max_states = 3;");
  EXPECT_EQ(all[5], "\t");
  EXPECT_EQ(all[6], "\tint regex_lex_state_action[] = {");
  EXPECT_EQ(all[7], "");
  // 27 is the tab and the 26-column margin, and 18 is three column labels of 6 characters.
  EXPECT_EQ(all[8].substr(0, 27 + 18), "\t    //                     NUL   SOH   STX  ");
  EXPECT_NE(all[8].find("   a  "), std::string::npos);
  EXPECT_NE(all[8].find("RBOU  A128  "), std::string::npos);
  EXPECT_EQ(all[8].substr(all[8].size() - 12), " SOL,  EOL, ");
  EXPECT_EQ(all[9].substr(all[9].size() - 12), " 256   257  ");
  // 258 columns are 256 characters and the two for SOL and EOL. Lexer rows are not wrapped, so the
  // whole row is one line.
  EXPECT_EQ(all[10].size(), 1u + 26 + 258 * 6);
  EXPECT_EQ(all[11], "\t    //      0     1  //  TOK_ERROR,               //  ERROR  ERROR");
  EXPECT_EQ(all[12].substr(0, 27), "\t" + std::string(26, ' '));
  EXPECT_EQ(all[12].size(), 1u + 26 + 258 * 6);
  EXPECT_EQ(all[13], "\t    //      1     0  //  0,                       //  ");
  // Picks the cell of the character '0', whose code is 48: column 27 + 6 * 48 = 315.
  EXPECT_EQ(all[14].substr(27 + 6 * '0', 6), "   2, ");
  EXPECT_EQ(all[15].substr(0, 42), "\t    //      2     8  //  TOK_SLASH_x_PLUS");
  EXPECT_NE(all[15].find("//  /number/  /x+/"), std::string::npos);
  EXPECT_EQ(all[17], "\t};");
  EXPECT_EQ(all[18], "");
  EXPECT_EQ(all[19], "");
  EXPECT_EQ(all[20], "\tint regex_lex_state_match[] = {");
  EXPECT_EQ(all[22], "\t    //  state token");
  EXPECT_EQ(all[24], "\t    /*      0     1  */  TOK_ERROR,               //  ERROR  ERROR");
  EXPECT_EQ(all.back(), "\t};");

  // A lexer of 128 characters still labels its last two columns 256 and 257.
  table_fixture f;
  f.rows.regex_lex_chars = 128;
  // Three states of 128 characters and the two extra columns; the size has to match
  // regex_lex_chars for the rows to line up.
  f.rows.regex_lex_state_action.assign(3 * 130, 0);
  parser_tables t = make_parser_tables(f.rows, f.tokens);
  cpp_emitter_input in;
  in.tables = &t;
  in.tokens = &f.tokens;
  std::ostringstream out;
  cpp_emitter(in).cpp_regex_lex(out, "");
  EXPECT_NE(out.str().find(" 126   127   256   257  \n"), std::string::npos);
  EXPECT_NE(out.str().find("   ~  RBOU   SOL,  EOL, \n"), std::string::npos);
}

// The rows of the big sections are laid out by the row rule of write_wrapped_row whatever their
// cells: token names of every length up to wider than a line, a run longer than the writer
// takes in one go, and action values close together or spread too wide for a table of cell
// texts. A lexer row with such a value keeps its "%4d, " cells.
TEST(cpp_sections, big_rows_follow_the_row_rule) {
  // The longest name gives the size of the cell slots: 16, 32, 48, 64 and more. Names of 25
  // characters make cells of 31 columns, three of which end a line exactly at column 119.
  for (const std::size_t longest : {10, 26, 40, 50, 58, 120}) {
    token_table tokens(0);
    std::uint32_t next = 6;
    std::vector<const token*> named;
    // For 10 the half is 5 again, and find_or_create gives the same token twice. For 50 the half
    // is 25, the case of three cells to a line: 26 + 3 * 31 = 119.
    for (const std::size_t length : {std::size_t{1}, std::size_t{5}, longest / 2, longest})
      named.push_back(tokens.find_or_create(std::string(length, 'n'), &next));
    for (const int spread : {1, 1000, 100000}) {
      SCOPED_TRACE(std::to_string(longest) + " " + std::to_string(spread));
      parser_table_rows rows;
      // State 0 is a row with nothing but its closing zero, so state 1 starts at 1.
      rows.transition_tokens = {0};
      rows.transition_actions = {0};
      rows.transition_state_index = {0};
      for (int state = 1; state <= 4; ++state) {
        // Recorded before the state's cells are added, so it is the start of its row.
        rows.transition_state_index.push_back(static_cast<int>(rows.transition_tokens.size()));
        for (int i = 0; i < 300 * state; ++i) {
          // State 4 repeats one name, which gives lines of equal cells; the others mix short and
          // long names.
          const std::size_t k = state == 4 ? 2 : static_cast<std::size_t>(i * state) % named.size();
          rows.transition_tokens.push_back(static_cast<int>(named[k]->id));
          // Values run from -11 to 11 times spread and state, at most 4400000 in size, which fits
          // an int. The next line adds both ends of the int range.
          rows.transition_actions.push_back((i % 23 - 11) * spread * state);
          if (spread == 100000 && state == 2 && i < 2) rows.transition_actions.back() = i ? INT_MAX : INT_MIN;
        }
        rows.transition_tokens.push_back(0);
        rows.transition_actions.push_back(0);
      }
      rows.transition_state_index.push_back(static_cast<int>(rows.transition_tokens.size()));
      rows.regex_lex_state_action.assign(2 * 258, 3);
      // One differing value in the row of state 1, at character 7; with a spread of 100000 it is
      // wider than its 4 columns.
      rows.regex_lex_state_action[258 + 7] = -7 * spread;
      rows.regex_lex_state_match = {1, 0};
      parser_tables t = make_parser_tables(rows, tokens);
      cpp_emitter_input in;
      in.tables = &t;
      in.tokens = &tokens;
      cpp_emitter e(in);
      for (const bool actions : {false, true}) {
        std::ostringstream expected;
        // One less than the index size, because the last entry is an end and not a state.
        for (int state = 0; state + 1 < t.max_transition_state_index; ++state) {
          const int from = t.transition_state_index[state], to = t.transition_state_index[state + 1];
          std::vector<row_cell> cells;
          for (int i = from; i < to; ++i) {
            if (actions) {
              // Counts 6 columns even for a wider number, so a line breaks after 15 cells whatever
              // the values: 26 + 15 * 6 = 116.
              cells.push_back({strf("%4d, ", t.transition_actions[i]), 6});
            } else {
              const token* k = nullptr;
              for (const token* candidate : tokens.tokens)
                if (static_cast<int>(candidate->id) == t.transition_tokens[i] && !k) k = candidate;
              cells.push_back({k->define_name + ", ", k->define_name.size() + 2});
            }
          }
          write_wrapped_row(expected, "\t", strf("    /*%5d @ %5d */    ", state, from), cells);
          // write_wrapped_row leaves the row's last line open.
          expected << "\n";
        }
        std::ostringstream out;
        if (actions)
          e.cpp_transition_actions(out, "\t");
        else
          e.cpp_transition_tokens(out, "\t");
        const std::string text = out.str();
        // 7 is the length of the text searched for, so begin is the first character of the first
        // row; the 4 taken off the end are the closing line.
        const std::size_t begin = text.find("[] = {\n") + 7;
        EXPECT_EQ(text.substr(begin, text.size() - begin - 4), expected.str()) << actions;
        EXPECT_EQ(text.substr(text.size() - 4), "\t};\n");
      }
      std::ostringstream lexer;
      e.cpp_regex_lex(lexer, "");
      std::string row = std::string(26, ' ');
      // Built without any wrapping, since a lexer row stays on one line even where a cell is wider
      // than the others.
      for (int c = 0; c < 258; ++c) row += strf("%4d, ", c == 7 ? -7 * spread : 3);
      EXPECT_NE(lexer.str().find("\n" + row + "\n"), std::string::npos);
    }
  }
}

TEST(cpp_sections, context_lexer) {
  emitter_setup s;
  const std::string head_rows =
      "\t    //              lexer state\n\t    //  parser      -----------\n"
      "\t    //   state          0      1      2      3      4      5      6      7      8      9  \n"
      "\t    //  ------      -----  -----  -----  -----  -----  -----  -----  -----  -----  -----  ";
  const auto head = [&head_rows](int contexts, int states) {
    return "\tint context_lex_contexts = " + std::to_string(contexts) + ";\n\tint context_lex_max_states = " +
           std::to_string(states) + ";\n\n\tint context_lex_state[] = {\n\n" + head_rows;
  };
  EXPECT_EQ(s.section("cpp_context_lex_state", "\t"),
            head(1, 4) + "\n\t    /*       0  */      1,     1,     1,     1, \n\t};\n");
  // No contexts and no states; input gets no token table either, because this section does not
  // read one.
  table_fixture f;
  f.rows.context_lex_contexts = 0;
  f.rows.context_lex_state.clear();
  parser_tables t = make_parser_tables(f.rows, f.tokens);
  cpp_emitter_input in;
  in.tables = &t;
  std::ostringstream out;
  cpp_emitter(in).cpp_context_lex_state(out, "\t");
  EXPECT_EQ(out.str(), head(0, 0) + "\n\t     /* no context lexer */     0\n\t};\n");

  f.rows.context_lex_state.assign(12, 3);
  // The input points at this object, so assigning to it is enough for the next emitter to see the
  // new rows.
  t = make_parser_tables(f.rows, f.tokens);
  std::ostringstream twelve;
  cpp_emitter(in).cpp_context_lex_state(twelve, "");
  // Twelve values break after ten, and the second line is labelled with the state it starts at,
  // 10.
  EXPECT_NE(twelve.str().find(",     3, \n    /*      10  */      3,     3, \n};\n"), std::string::npos);
}

TEST(cpp_sections, grammar_source) {
  emitter_setup s;
  // The carriage returns are gone, the empty line is still a comment, and the final newline gives
  // one more "// ", whose line ends with the indent.
  EXPECT_EQ(s.section("cpp_bnf_source", "\t"),
            "\t// source: calc.bnf\n\t// -------------------\n"
            "\t// start ::= a\n\t// \n\t// b ::= c\n\t// \t\n");
  // Byte 255 is dropped from the listing. The marker's java_ name gives the same headings.
  s.source = "x\xff";
  EXPECT_EQ(s.section("java_bnf_source"), "// source: calc.bnf\n// -------------------\n// x\n");
  s.source.clear();
  EXPECT_EQ(s.section("cpp_bnf_source"), "// source: calc.bnf\n// -------------------\n\n");
  // A listing line that ends in a backslash would take the next line into the comment.
  s.source = "a ::= \\\nb ::= \\ \r\nc ::= d\\";
  // The mark goes after whatever blanks follow the backslash: the second line keeps its own blank
  // before the mark's. The last line has no newline in the source and still gets the mark.
  EXPECT_EQ(s.section("cpp_bnf_source", " "),
            " // source: calc.bnf\n // -------------------\n"
            " // a ::= \\ //\n // b ::= \\  //\n // c ::= d\\ // \n");
  // Whatever the line holds after its backslash (blanks, carriage returns and bytes 255, which
  // the listing drops), the comment ends with the mark exactly where comment_text puts it.
  for (const char* line : {"\\\xff", "\\\f", "\\\v", "\f\v \t", "\xff\\", "\\ \xff \r", "", "\\x", "\\\xff\\"}) {
    // Names the failing line in the report, as the loop shares one expectation.
    SCOPED_TRACE(line);
    std::string listed;
    // Builds the line as the listing leaves it, so that comment_text decides on the text that is
    // really written.
    for (const char* c = line; *c; ++c)
      if (*c != '\r' && *c != '\xff') listed += *c;
    s.source = std::string(line) + "\n";
    EXPECT_EQ(s.section("cpp_bnf_source"), "// source: calc.bnf\n// -------------------\n" + comment_text("// " + listed) + "\n// \n");
  }
  cpp_emitter_input in = s.input();
  // A null source stops after the headings, unlike the empty one above, which still gets a closing
  // line.
  in.grammar_source = nullptr;
  in.grammar_file_name = "<none>";
  std::ostringstream out;
  cpp_emitter(in).cpp_bnf_source(out, "");
  EXPECT_EQ(out.str(), "// source: <none>\n// -------------------\n");
}

TEST(cpp_sections, case_semantics) {
  emitter_setup s;
  // Production 1 has code; 2 has none and is the last of expr; 3 has none and is last.
  EXPECT_EQ(s.section("cpp_case_semantics", "  "),
            "  case    1 :  //  expr ::= a  \n  {\n    $$ = 1;\n  }\n      break;\n\n"
            "  case    2 :  //  expr ::= expr + a  \n      break;\n\n"
            "  case    3 :  //  list ::= NULL  \n      break;\n\n");
  // Without code, consecutive productions of one left-hand side share the next case body.
  s.f.productions.productions.get(0)->code.clear();
  // 67 characters are the two case lines, 30 and 37 long. That they touch shows that no break was
  // written after the first; production 2 still ends the group.
  EXPECT_EQ(s.section("java_case_semantics").substr(0, 67),
            "case    1 :  //  expr ::= a  \ncase    2 :  //  expr ::= expr + a  \n");
}

TEST(cpp_sections, comments_never_end_in_a_backslash) {
  struct row { const char* text; const char* comment; };
  // A backslash counts as last when just blanks, tabs or carriage returns follow it, and the mark
  // goes behind them. With another character after it the text stays as it is, trailing blanks
  // included.
  const row rows[] = {
      {"x", "x"}, {"", ""}, {"\\x", "\\x"}, {"\\", "\\ //"}, {"a \\\\", "a \\\\ //"},
      {"\\ \t", "\\ \t //"}, {"\\\r", "\\\r //"}, {"\\ x ", "\\ x "},
  };
  for (const row& r : rows) EXPECT_EQ(comment_text(r.text), r.comment) << r.text;
  emitter_setup s;
  // Makes production 2 end in a backslash; the mark has to come before the two blanks that close
  // the case line.
  s.f.a->printable_name = "\\";
  EXPECT_NE(s.section("cpp_case_semantics").find("case    2 :  //  expr ::= expr + \\ //  \n"), std::string::npos);
}

TEST(cpp_sections, unknown_commands_are_not_handled) {
  emitter_setup s;
  cpp_emitter e(s.input());
  std::ostringstream out;
  // Names are compared whole, so a known prefix is not enough; java_tokens fails too, since the
  // table has no entry of that name.
  EXPECT_EQ(e.run(out, "cpp_bnf_name", "", ""), 1);
  EXPECT_EQ(e.run(out, "java_tokens", "", ""), 1);
  // A command that is not handled must leave the stream untouched.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
