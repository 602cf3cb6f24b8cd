/*
 * Exercises the table source reader at three levels: the tokens it makes of a text, the tables and
 * error messages a load gives, and the consistency checks run on the loaded tables. A reader is
 * bound to a parser_tables object that it fills, so the tests keep that object and look at its
 * arrays after the load. Complete inputs come from the table fixture by way of the emitter and a
 * template merge, which makes the emitter's output the reader's input. Refusals arrive as
 * app_exception, and their messages are compared word for word.
 */
#include "output/table_source_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "output/cpp_emitter.h"
#include "output/table_fixture.h"
#include "output/template_engine.h"
#include "support/diagnostics.h"

namespace {

// Keeps the message up to its first CR LF. Without one, find gives npos and substr returns the
// whole text, so both forms can be compared with a plain string.
std::string message_of(const app_exception& e) { return e.s.substr(0, e.s.find("\r\n")); }

// The tokens (code and text) that the reader makes of a text, up to its end, and the line
// it ends on.
std::vector<std::pair<int, std::string>> source_tokens(const std::string& text, int* line = nullptr) {
  // Tokenises without loading: start primes the reader with the first character, and the tables
  // stay bound but unused. The source_end token stops the loop and is not part of the result.
  parser_tables t;
  table_source_reader r(t);
  r.start(text);
  std::vector<std::pair<int, std::string>> got;
  // The text is stored before the next read, because read_source_token clears it on entry.
  for (int code = r.read_source_token(); code != source_end; code = r.read_source_token())
    got.emplace_back(code, r.token_text());
  if (line) *line = r.line();
  return got;
}

// The error a text raises when loaded, or "" when it loads.
std::string load_error(const std::string& text) {
  // Tables and reader are new for each call, so counts and defines of one broken text can't help
  // the next one to load.
  parser_tables t;
  table_source_reader reader(t);
  try {
    reader.load_cpp_text(text);
  } catch (const app_exception& e) {
    // Only app_exception turns into a result. Another exception, such as a failed allocation,
    // leaves this function and fails the calling test.
    return message_of(e);
  }
  return "";
}

// A load needs these defines: the row "missing standard define" below gives only the first and is
// refused for the second. The values differ from one another, so a mix-up between two of them
// would show in the tests that read them back.
const char* const standard_defines =
    "#define STANDARD_TOKEN_ERROR 1\n#define STANDARD_TOKEN_GOAL 9\n"
    "#define STANDARD_TOKEN_EOS 2\n#define STANDARD_TOKEN_ANY 3\n";

// One text with nearly every kind of token, run together where a token has to end without a blank.
TEST(table_source_tokens, codes_and_texts) {
  int line = 0;
  // "-5" is one number, while "-x" gives a sign and an identifier because no digit follows the
  // minus. "[]*" is collected until the blank ends it. The slash in "/x" has no second slash or
  // star after it, so it is no comment, and the identifier start ends it as a token of its own.
  const auto got = source_tokens("# define X -5 + -x\t \"a\\x01\\\"\\\\\\n\" []* ; /* c */ a_1 // rest\n/x{=},", &line);
  const std::vector<std::pair<int, std::string>> want = {
      {'#', "#"}, {source_ident, "define"}, {source_ident, "X"}, {source_number, "-5"}, {source_sign, "+"},
      {source_sign, "-"}, {source_ident, "x"}, {source_string, "a\x01\"\\\n"}, {source_other, "[]*"},
      {source_other, ";"}, {source_ident, "a_1"}, {'\n', "\n"}, {source_other, "/"}, {source_ident, "x"},
      {'{', "{"}, {'=', "="}, {'}', "}"}, {',', ","},
  };
  EXPECT_EQ(got, want);
  // Only the raw line feed after "rest" counts. The one inside the string is written as an escape
  // and adds no line.
  EXPECT_EQ(line, 2);
}

// Decoding of escapes, and strings that the end of the text cuts off. These still come back as
// source_string with what was gathered so far.
TEST(table_source_tokens, string_escapes) {
  struct row { std::string in, out; };
  // At most two hex digits are taken: in "\x0g" the g stops after one digit, giving a zero byte
  // and then g. The expected value needs an explicit length, as a zero byte would end a plain
  // literal. An unknown escape such as \q keeps its character, and a backslash at the very end
  // adds nothing.
  const row rows[] = {
      {"\"\\x01\"", "\x01"}, {"\"\\x0g\"", std::string("\0g", 2)}, {"\"\\0\"", std::string(1, '\0')},
      {"\"\\r\\t\\q\"", "\r\tq"}, {"\"open", "open"}, {"\"a\\", "a"},
  };
  for (const row& r : rows) {
    parser_tables t;
    table_source_reader reader(t);
    reader.start(r.in);
    EXPECT_EQ(reader.read_source_token(), source_string) << r.in;
    EXPECT_EQ(reader.token_text(), r.out) << r.in;
    // Shows that the string took the whole input, with no leftover character coming back as
    // another token.
    EXPECT_EQ(reader.read_source_token(), source_end) << r.in;
  }
}

// One row per message. The exact wording is compared, including the line and the element index, so
// rewording a message in the reader means changing its row here.
TEST(table_source_reader, broken_sources) {
  struct row { const char* name; std::string text, message; };
  const std::string S = standard_defines;
  const row rows[] = {
      {"array before its count", "int transition_tokens[] = { 0, };\n",
       "line 1: int transition_tokens found, but size is unknown here, missing int max_transition_tokens = size before a definition."},
      {"missing =", "int max_transition_tokens = 1;\nint transition_tokens[] { 0 };\n",
       "line 2: int transition_tokens[] found, but missing initialiser '=' value"},
      {"missing {", "int max_transition_tokens = 1;\nint transition_tokens[] = 0;\n",
       "line 2: int transition_tokens[] = found, but missing initialisers block '{' "},
      {"too many values", "int max_transition_tokens = 2;\nint transition_tokens[] = {\n 1, 2, 3, };\n",
       "line 3: int transition_tokens initialisation too many values (expecting 2 values)"},
      {"too few values", "int max_transition_tokens = 3;\nint transition_tokens[] = { 1, 2 };\n",
       "line 2: int transition_tokens initialisation not enough values, expecting 3, but only found 2"},
      {"undefined name", "int max_transition_tokens = 2;\nint transition_tokens[] = { 1, TOK_x, };\n",
       "line 2: int transition_tokens[1] initialisation, expecting number or #defined token, but found undefined TOK_x"},
      {"missing comma", "int max_transition_tokens = 2;\nint transition_tokens[] = { 1 2 };\n",
       "line 2: int transition_tokens[0] just initialised to 1 (= 1), expecting ',', but found \"2\""},
      {"count from an undefined name", "int max_tokens = TOK_x;\n", "line 1: int max_tokens found, but unrecognisable initialiser"},
      {"number out of range", "int max_tokens = 99999999999;\n", "line 1: number 99999999999 is out of range"},
      {"reduction size unknown", "reduction reductions[] = {",
       "line 1: reduction reductions found, but size is unknown here, missing int max_reductions = size before a definition."},
      {"reduction not an array", "int max_reductions = 1;\nreduction reductions = {",
       "line 2: reduction reductions found, but it is not an a [] type, should be like: int reductions[] = { ..."},
      {"reduction undefined token", "int max_reductions = 1;\nreduction reductions[] = { -TOK_y, 0, 0, };",
       "line 2: reduction reductions[0].token initialisation, expecting number or #defined token, but found undefined TOK_y"},
      {"reduction token comma", "int max_reductions = 1;\nreduction reductions[] = { 4 0, 0, };",
       "line 2: reduction reductions[0].token just initialised to 4, expecting ',', but found \"0\""},
      {"reduction states", "int max_reductions = 1;\nreduction reductions[] = { 4, x, 0, };",
       "line 2: reduction reductions[0].states initialisation, expecting number, but found x"},
      {"reduction states comma", "int max_reductions = 1;\nreduction reductions[] = { 4, 1 0, };",
       "line 2: reduction reductions[0].states just initialised to 1, expecting ',', but found \"0\""},
      {"reduction terminals", "int max_reductions = 1;\nreduction reductions[] = { 4, 1, \"s\", };",
       "line 2: reduction reductions[0].terminals initialisation, expecting number, but found s"},
      {"reduction element end", "#define TOK_a 4\nint max_reductions = 2;\nreduction reductions[] = { -TOK_a, 1, 0; };",
       "line 3: reduction reductions[0] just initialised to {-TOK_a (= -4), 1, 0} expecting ',', but found \";\""},
      {"reduction too many", "int max_reductions = 1;\nreduction reductions[] = { 0, 0, 0, 1, 1, 1 };",
       "line 2: reduction reductions[] initialisation too many values (expecting 1 values)"},
      {"reduction too few", "int max_reductions = 2;\nreduction reductions[] = { 0, 0, 0 };",
       "line 2: reduction reductions[] initialisation not enough values, expecting 2, but only found 1"},
      {"strings size unknown", "char *productions[] = {",
       "line 1: char *productions found, but size is unknown here, missing int max_productions = size before a definition."},
      {"strings not an array", "int max_productions = 1;\nchar *productions = {",
       "line 2: char *productions found, but it is not an a [] type, should be like: char *productions[] = { ..."},
      {"strings missing =", "int max_productions = 1;\nchar *productions[] {",
       "line 2: char *productions[] found, but missing initialiser '=' value"},
      {"strings element", "int max_productions = 1;\nchar *productions[] = { 5 };",
       "line 2: char *productions[0] initialisation, expecting string, but found 5"},
      {"strings comma", "int max_productions = 2;\nchar *productions[] = { \"a\" \"b\" };",
       "line 2: char *productions[0] just initialised to \"a\", expecting ',', but found \"b\""},
      {"strings too many", "int max_string_tokens = 1;\nchar *string_tokens[] = { \"a\", \"b\" };",
       "line 2: int char *string_tokens[] initialisation too many values (expecting 1 values)"},
      {"strings too few", "int max_regex_tokens = 2;\nchar *regex_tokens[] = { \"a\" };",
       "line 2: int char *regex_tokens[] initialisation not enough values, expecting 2, but only found 1"},
      {"token_text size unknown", "token_text input_tokens[] = {",
       "line 1: token_text input_tokens found, but size is unknown here, missing int max_input_tokens = size before a definition."},
      {"token_text text", "int max_input_tokens = 1;\ntoken_text input_tokens[] = { 7, 0, };",
       "line 2: token_text input_tokens[0] initialisation, expecting string or NULL, but found 7"},
      {"token_text text comma", "int max_input_tokens = 1;\ntoken_text input_tokens[] = { \"a\" 0, };",
       "line 2: token_text input_tokens[0].text just initialised to \"a\", expecting ',', but found \"0\""},
      {"token_text token", "int max_input_tokens = 1;\ntoken_text input_tokens[] = { \"a\", TOK_q, };",
       "line 2: token_text input_tokens[0].token initialisation, expecting number or #defined token, but found undefined TOK_q"},
      {"token_text end", "int max_input_tokens = 2;\ntoken_text input_tokens[] = { NULL, 3 4 };",
       "line 2: token_text input_tokens[0] just initialised to {\"(null)\", 3 (= 3)} expecting ',', but found \"4\""},
      {"token_text too many", "int max_input_tokens = 1;\ntoken_text input_tokens[] = { NULL, 0, NULL, 0 };",
       "line 2: int token_text input_tokens[] initialisation too many values (expecting 1 values)"},
      {"token_text too few", "int max_input_tokens = 2;\ntoken_text input_tokens[] = { NULL, 0 };",
       "line 2: int token_text input_tokens[] initialisation not enough values, expecting 2, but only found 1"},
      {"hostile count", "int max_transition_tokens = 2000000000;\nint transition_tokens[] = { 1, 2 };",
       "line 2: int transition_tokens initialisation not enough values, expecting 2000000000, but only found 2"},
      {"lexer rows of unknown width", "int regex_lex_max_states = 2;\nint regex_lex_state_action[] = { 0 };",
       "line 2: int regex_lex_state_action found, but size is unknown here, missing int max_regex_lex_state_action = size before a definition."},
      {"missing standard define", "#define STANDARD_TOKEN_ERROR 1\n", "#define STANDARD_TOKEN_GOAL number - not found"},
      {"unterminated file", "int max_productions = 1;\nchar *productions[] = { \"a\", ",
       "line 2: int char *productions[] initialisation too many values (expecting 1 values)"},
      {"count changed after its array", "int max_productions = 1;\nchar *productions[] = { \"a\" };\nint max_productions = 9;\n",
       "productions holds 1 values, but its count was changed to 9 after it"},
      {"lexer width changed after the rows", "int regex_lex_max_states = 1;\nint regex_lex_max_actions = 2;\n"
       "int regex_lex_state_action[] = { 0, 0 };\nint regex_lex_max_actions = 258;\n",
       "regex_lex_state_action holds 2 values, but its count was changed to 258 after it"},
      {"complete", S, ""},
  };
  for (const row& r : rows) {
    // Adds the row's name to a failure, since the assertion line is the same for all rows.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(load_error(r.text), r.message);
  }
}

// Irregular but accepted input: names used before they are defined, a define without a value, an
// overlong application name, a negated token name and an array under a count of 0.
TEST(table_source_reader, defines_and_special_cases) {
  parser_tables t;
  table_source_reader reader(t);
  // The context section declares 0 states and still lists one 0, which has to load and not be
  // refused as one value too many. APP_NAME holds a string of 40 characters.
  const std::string text = std::string(standard_defines) +
                           "#define TOK_A TOK_B\n#define GUARD_H\n#define TOK_C 7\n"
                           "#define APP_NAME \"a_very_long_application_name_of_40_chars\"\n"
                           "int max_string_tokens = 2;\nchar *string_tokens[] = { \"x\\x01\", \"\\\"q\\\"\", };\n"
                           "int context_lex_max_states = 0;\nint context_lex_state[] = {\n"
                           "    /* comment */\n     /* no context lexer */     0\n};\n"
                           "int max_reductions = 2;\nreduction reductions[] = {\n"
                           "    /*    0 */    -TOK_C, 0, 0, \n    /*    1 */   -5, 1, 1, \n};\n";
  EXPECT_EQ(reader.load_cpp_text(text), 0);
  EXPECT_EQ(reader.defines().at("TOK_A"), 0);  // TOK_B was not defined yet
  // Being named as the value of TOK_A is enough to enter TOK_B, with the value 0.
  EXPECT_EQ(reader.defines().at("TOK_B"), 0);
  EXPECT_EQ(reader.defines().at("GUARD_H"), 0);
  EXPECT_EQ(reader.defines().at("TOK_C"), 7);  // not taken as the guard's value
  // A define with a string value is not a number, so APP_NAME stays out of the map and is reached
  // through app_name.
  EXPECT_EQ(reader.defines().count("APP_NAME"), 0u);
  // The 40 characters are cut to the first 31.
  EXPECT_EQ(reader.app_name(), "a_very_long_application_name_of");
  // ASSERT and not EXPECT, because the following lines read through the table pointers and must
  // not run after a failed load.
  ASSERT_NE(t.storage, nullptr);
  EXPECT_EQ(std::string(t.string_tokens[0]), "x\x01");
  EXPECT_EQ(std::string(t.string_tokens[1]), "\"q\"");
  // No regex_tokens in the file: a copy of string_tokens.
  EXPECT_EQ(t.max_regex_tokens, 2);
  EXPECT_EQ(std::string(t.regex_tokens[1]), "\"q\"");
  // The copy has its own array; the two pointers must not be the same.
  EXPECT_NE(t.regex_tokens, t.string_tokens);
  EXPECT_EQ(t.context_lex_max_states, 0);
  // The minus applies to the defined value: TOK_C is 7, so -TOK_C loads as -7, while the next row
  // gives its number directly.
  EXPECT_EQ(t.reductions[0].token, -7);
  EXPECT_EQ(t.reductions[1].token, -5);
  EXPECT_EQ(t.standard_token_goal, 9);
  EXPECT_EQ(t.standard_token_any, 3);
}

// A file with every section emitted from the fixture, inside template text, loads back to the
// same table set.
TEST(table_source_reader, round_trip_through_the_emitter) {
  // The fixture supplies the rows and token names for the tables and is also the reference that
  // the loaded arrays are compared with.
  table_fixture f;
  const parser_tables original = make_parser_tables(f.rows, f.tokens);
  const std::string source = "x ::= a\n";
  // The input carries addresses, not copies, so original, source and the fixture have to live
  // until the last merge in this test.
  cpp_emitter_input in;
  in.tables = &original;
  in.tokens = &f.tokens;
  in.productions = &f.productions;
  in.grammar_file_name = "calc.bnf";
  in.grammar_source = &source;
  cpp_emitter emitter(in);
  std::ostringstream file;
  // The template also holds ordinary code that resembles table declarations: a struct named
  // reduction and a local max_tokens without an initialiser. The reader has to pass over both.
  // Some markers are indented by a tab or blanks, so the merge must accept them in that form too.
  std::istringstream tmpl(
      "#include <stdio.h>\n#ifndef X_H\n#define X_H\n#endif\nstruct reduction { int token, states, terminals; };\n"
      "int main(int argc, char *argv[]) { int max_tokens; return 0; }\n"
      "// >>>> kelp cpp_bnf_source\n// >>>> kelp cpp_tokens\n\t// >>>> kelp cpp_transition_tokens\n"
      "// >>>> kelp cpp_transition_actions\n  // >>>> kelp cpp_transition_state_index\n// >>>> kelp cpp_reductions\n"
      "// >>>> kelp cpp_string_tokens\n// >>>> kelp cpp_regex_tokens\n// >>>> kelp cpp_input_tokens\n"
      "// >>>> kelp cpp_productions\n// >>>> kelp cpp_regex_lex\n// >>>> kelp cpp_context_lex_state\n"
      "switch (red) {\n        // >>>> kelp cpp_case_semantics\n}\n");
  merge_template_stream(tmpl, file, emitter, grammar_names{"calc", ".", "calc.bnf"});

  parser_tables t;
  table_source_reader reader(t);
  // A failed load must end the test here, since everything below reads the loaded arrays.
  ASSERT_EQ(reader.load_cpp_text(file.str()), 0);
  EXPECT_NO_THROW(check_table_set(t));

  // Pairs each name with a pointer to member, so that one loop can read the same field from both
  // sets and still name the field that differs. A new count in parser_tables has to be added here
  // to be compared.
  const std::vector<std::pair<const char*, int parser_tables::*>> counts = {
      {"max_tokens", &parser_tables::max_tokens},
      {"longest_token_name", &parser_tables::longest_token_name},
      {"max_standard_tokens", &parser_tables::max_standard_tokens},
      {"longest_standard_token_name", &parser_tables::longest_standard_token_name},
      {"standard_token_error", &parser_tables::standard_token_error},
      {"standard_token_goal", &parser_tables::standard_token_goal},
      {"standard_token_eos", &parser_tables::standard_token_eos},
      {"standard_token_any", &parser_tables::standard_token_any},
      {"max_transition_tokens", &parser_tables::max_transition_tokens},
      {"max_transition_actions", &parser_tables::max_transition_actions},
      {"max_transition_state_index", &parser_tables::max_transition_state_index},
      {"max_reductions", &parser_tables::max_reductions},
      {"max_reduction_terminals", &parser_tables::max_reduction_terminals},
      {"max_string_tokens", &parser_tables::max_string_tokens},
      {"longest_string_token", &parser_tables::longest_string_token},
      {"max_regex_tokens", &parser_tables::max_regex_tokens},
      {"longest_regex_token", &parser_tables::longest_regex_token},
      {"max_input_tokens", &parser_tables::max_input_tokens},
      {"longest_input_token_text", &parser_tables::longest_input_token_text},
      {"longest_input_token_name", &parser_tables::longest_input_token_name},
      {"max_productions", &parser_tables::max_productions},
      {"longest_production", &parser_tables::longest_production},
      {"regex_lex_max_states", &parser_tables::regex_lex_max_states},
      {"regex_lex_max_actions", &parser_tables::regex_lex_max_actions},
      {"regex_lex_chars", &parser_tables::regex_lex_chars},
      {"regex_lex_SOL", &parser_tables::regex_lex_SOL},
      {"regex_lex_EOL", &parser_tables::regex_lex_EOL},
      {"context_lex_contexts", &parser_tables::context_lex_contexts},
      {"context_lex_max_states", &parser_tables::context_lex_max_states},
  };
  for (const auto& c : counts) EXPECT_EQ(t.*c.second, original.*c.second) << c.first;

  // Copies a counted array into a vector, so that one comparison covers both length and contents.
  // The count comes from the loaded set, so a wrong count shows up as a difference in size.
  auto ints = [](const int* a, int n) { return std::vector<int>(a, a + n); };
  EXPECT_EQ(ints(t.transition_tokens, t.max_transition_tokens), f.rows.transition_tokens);
  EXPECT_EQ(ints(t.transition_actions, t.max_transition_actions), f.rows.transition_actions);
  EXPECT_EQ(ints(t.transition_state_index, t.max_transition_state_index), f.rows.transition_state_index);
  // The action table is one flat array with regex_lex_max_actions entries for each state, hence
  // the product as its length.
  EXPECT_EQ(ints(t.regex_lex_state_action, t.regex_lex_max_states * t.regex_lex_max_actions), f.rows.regex_lex_state_action);
  EXPECT_EQ(ints(t.regex_lex_state_match, t.regex_lex_max_states), f.rows.regex_lex_state_match);
  EXPECT_EQ(ints(t.context_lex_state, t.context_lex_max_states), f.rows.context_lex_state);
  for (int p = 0; p < t.max_reductions; ++p) {
    EXPECT_EQ(t.reductions[p].token, f.rows.reductions[p].token) << p;
    EXPECT_EQ(t.reductions[p].states, f.rows.reductions[p].states) << p;
    EXPECT_EQ(t.reductions[p].terminals, f.rows.reductions[p].terminals) << p;
  }
  // The string token count bounds both arrays, which relies on the fixture having at least as many
  // regex tokens as string tokens.
  for (int i = 0; i < t.max_string_tokens; ++i) {
    EXPECT_EQ(t.string_tokens[i], f.rows.string_tokens[i]);
    EXPECT_EQ(t.regex_tokens[i], f.rows.regex_tokens[i]);
  }
  for (int p = 0; p < t.max_productions; ++p) EXPECT_EQ(t.productions[p], f.rows.productions[p]);
  // Stops before the last entry. That one is the terminator with a null text, is checked on its
  // own below, and must not reach the text comparison.
  for (int i = 0; i + 1 < t.max_input_tokens; ++i) {
    EXPECT_EQ(t.input_tokens[i].token, f.rows.input_tokens[i]);
    EXPECT_STREQ(t.input_tokens[i].text, original.input_tokens[i].text);
  }
  EXPECT_EQ(t.input_tokens[t.max_input_tokens - 1].text, nullptr);
  // The token defines are read back as well as the arrays.
  EXPECT_EQ(reader.defines().at("TOK_SLASH_x_PLUS_SLASH"), 8);

  // The same text emitted again from the loaded set is identical.
  cpp_emitter_input again = in;
  // Only the tables are exchanged. The token names still come from the fixture, so a difference in
  // the output can only stem from the loaded tables.
  again.tables = &t;
  cpp_emitter second(again);
  std::istringstream tmpl_again(
      "// >>>> kelp cpp_transition_tokens\n// >>>> kelp cpp_reductions\n// >>>> kelp cpp_regex_tokens\n"
      "// >>>> kelp cpp_regex_lex\n// >>>> kelp cpp_context_lex_state\n");
  std::ostringstream a, b;
  // Reading a stream uses it up, so each merge gets a stream of its own over the same text.
  std::istringstream t1(tmpl_again.str()), t2(tmpl_again.str());
  merge_template_stream(t1, a, emitter, grammar_names{});
  merge_template_stream(t2, b, second, grammar_names{});
  EXPECT_EQ(a.str(), b.str());
}

// Covers the character echo, which get_char makes only for a debug level above 9; hence the 10.
TEST(table_source_reader, debug_echo_of_every_character) {
  parser_tables t;
  table_source_options options;
  options.debug_level = 10;
  table_source_reader reader(t, options);
  // Capturing has to begin before start, because start already reads and echoes the first
  // character.
  testing::internal::CaptureStdout();
  // The letter and the line feed are echoed as they are, the other two bytes as hex in brackets.
  // Byte 0xFF is read as 255 and not as -1, so it isn't taken for the end of the text.
  reader.start(std::string("a\x01\n\xff"));
  // The body is empty because reading itself makes the echo.
  while (reader.read_source_token() != source_end) {
  }
  // Ends the capture and gives back standard output, so it comes before the assertion that may
  // print.
  const std::string echoed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(echoed, "a[\\x01] \n[\\xFF] ");
}

TEST(table_source_reader, large_file_loads_quickly) {
  // About 8 MB of transitions: one state with two million entries.
  const int n = 2000000;
  // TOK_a is defined ahead of the array, so that each of the two million elements goes through a
  // name lookup as well as the tokeniser.
  std::string text = std::string(standard_defines) + "#define TOK_a 6\n";
  text += "int max_transition_tokens = " + std::to_string(n) + ";\nint transition_tokens[] = {\n    /*    0 @     0 */    ";
  // Each element takes seven characters, with either a blank or a line feed after the comma, so
  // 2,000,000 * 7 = 14,000,000 bytes are reserved and appending the elements doesn't reallocate.
  text.reserve(text.size() + static_cast<std::size_t>(n) * 7);
  // A line ends after every sixteenth element.
  for (int i = 0; i < n; ++i) text += (i % 16 == 15) ? "TOK_a,\n" : "TOK_a, ";
  text += "\n};\n";
  parser_tables t;
  table_source_reader reader(t);
  // The clock starts after the text is built, so the figure covers the load alone.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(reader.load_cpp_text(text), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
  // The last element shows that the array was filled to its end.
  EXPECT_EQ(t.transition_tokens[n - 1], 6);
  // The limit is elapsed time, so a busy machine or an unoptimised build counts against it too. It
  // is meant to catch a cost that grows faster than the text.
  EXPECT_LT(ms, 3000) << text.size() << " bytes";
}

// Tests the checks on tables built in memory, with no source text involved. check_table_set
// accepts a group of tables that is absent as a whole, while check_parse_tables demands the parser
// and the lexer group.
TEST(table_source_reader, inconsistent_tables_are_refused) {
  table_fixture f;
  // A plain function pointer is enough as the lambdas capture nothing. Each one changes the rows
  // it is given.
  struct row { const char* name; void (*spoil)(parser_table_rows&); const char* message; };
  // Each row spoils a single place, and the message names the table, index and value found there.
  // For example, the fixture has four reductions, indexed 0 to 3, so action -4 is refused.
  const row rows[] = {
      {"index out of order", [](parser_table_rows& r) { r.transition_state_index[2] = 0; },
       "interpreter tables: transition_state_index[2] = 0 is out of order or range"},
      {"shift past the last state", [](parser_table_rows& r) { r.transition_actions[1] = 9; },
       "interpreter tables: transition_actions[1] = 9 is out of range"},
      {"reduce by an unknown production", [](parser_table_rows& r) { r.transition_actions[4] = -4; },
       "interpreter tables: transition_actions[4] = -4 is out of range"},
      {"lexer state out of range", [](parser_table_rows& r) { r.regex_lex_state_action[5] = 3; },
       "interpreter tables: regex_lex_state_action[5] = 3 is out of range"},
      {"context state out of range", [](parser_table_rows& r) { r.context_lex_state[2] = 3; },
       "interpreter tables: context_lex_state[2] = 3 is out of range"},
      {"context entries per parser state", [](parser_table_rows& r) { r.context_lex_state.pop_back(); },
       "interpreter tables: context_lex_max_states 3 does not match 3 parser states"},
  };
  // The unspoilt rows have to pass first; otherwise a refusal below would not prove that the
  // spoilt value caused it.
  EXPECT_NO_THROW(check_table_set(make_parser_tables(f.rows, f.tokens)));
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Spoils a copy, so that each row starts from good data.
    parser_table_rows rows_copy = f.rows;
    r.spoil(rows_copy);
    parser_tables t = make_parser_tables(rows_copy, f.tokens);
    try {
      check_table_set(t);
      // Reached only if nothing was thrown. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const app_exception& e) {
      EXPECT_EQ(message_of(e), r.message);
    }
  }
  // A set without parser and lexer tables loads (-b needs the productions only); a parse
  // refuses it, and one without lexer tables, naming what it lacks.
  parser_tables missing;
  // A default-constructed set has no tables at all and still passes this check.
  EXPECT_NO_THROW(check_table_set(missing));
  const parser_tables good = make_parser_tables(f.rows, f.tokens);
  EXPECT_NO_THROW(check_parse_tables(good));
  // Both lexer pointers are cleared, which leaves the group absent as a whole; clearing just one
  // of them, as in half_lexer, is an error.
  parser_tables no_lexer = good;
  no_lexer.regex_lex_state_match = nullptr;
  no_lexer.regex_lex_state_action = nullptr;
  EXPECT_NO_THROW(check_table_set(no_lexer));
  struct refusal { const parser_tables* tables; const char* message; };
  // Takes one array of the parser group from good and leaves the others null. The pointer is
  // borrowed, so good has to outlive the checks.
  parser_tables half_parser = missing;
  half_parser.transition_tokens = good.transition_tokens;
  parser_tables half_lexer = good;
  half_lexer.regex_lex_state_action = nullptr;
  // A group that is absent as a whole gets a message saying what a parse needs. A partly filled
  // group is reported by its first missing table, without that addition.
  const refusal refusals[] = {
      {&missing, "interpreter tables: transition_tokens missing, a parse needs the parser tables"},
      {&no_lexer, "interpreter tables: regex_lex_state_match missing, a parse needs the lexer tables"},
      {&half_parser, "interpreter tables: transition_actions missing"},
      {&half_lexer, "interpreter tables: regex_lex_state_action missing"},
  };
  for (const refusal& r : refusals) {
    try {
      check_parse_tables(*r.tables);
      ADD_FAILURE() << r.message;
    } catch (const app_exception& e) {
      EXPECT_EQ(message_of(e), r.message);
    }
  }
  // A part of a group is refused at load already.
  EXPECT_THROW(check_table_set(half_parser), app_exception);
  EXPECT_THROW(check_table_set(half_lexer), app_exception);
}

// Covers the choice of loader by the ending of the file name, the failures to open a file, and a
// complete load from disk.
TEST(table_source_reader, load_by_file_type) {
  // File names are appended directly, so this path has to end with a separator.
  const std::string dir = ::testing::TempDir();
  struct row { std::string file; bool create; std::string message; };
  // The type is what follows the last dot, so "grammar.app_info.joos.dat" counts as "dat" and a
  // name without a dot has an empty type. A .java name leads to a data file named after it, and
  // the message gives that name without the directory. The text in parentheses is the system's own
  // wording for a missing file.
  const row rows[] = {
      {dir + "parser", true, "Unknown source file type \"\""},
      {dir + "grammar.app_info.joos.dat", true, "Unknown source file type \"dat\""},
      {dir + "missing.cpp", false, "interpreter source file: can't open " + dir + "missing.cpp (No such file or directory)"},
      {dir + "x.java", false, "can't open x.app_info.joos.dat (No such file or directory)"},
      {"", false, "interpreter filename is blank"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the load opens it.
    if (r.create) std::ofstream(r.file) << "int x;\n";
    parser_tables t;
    std::string app_name;
    try {
      load_table_set(r.file.c_str(), t, app_name, {});
      ADD_FAILURE() << "loaded";
    } catch (const app_exception& e) {
      EXPECT_EQ(message_of(e), r.message);
    }
    if (r.create) std::remove(r.file.c_str());
  }
  parser_tables t;
  // Starts with another value, so that finding "calc" at the end proves the load replaced it.
  std::string app_name = "kelp";
  try {
    // The null name is tested apart from the rows, because their std::string field can't hold a
    // null pointer.
    load_table_set(nullptr, t, app_name, {});
    ADD_FAILURE();
  } catch (const app_exception& e) {
    EXPECT_EQ(message_of(e), "interpreter filename is NULL");
  }

  // A file from the emitter loads and passes the checks; its APP_NAME comes back.
  table_fixture f;
  const parser_tables original = make_parser_tables(f.rows, f.tokens);
  cpp_emitter_input in;
  in.tables = &original;
  in.tokens = &f.tokens;
  cpp_emitter emitter(in);
  std::ostringstream file;
  std::istringstream tmpl(
      "#define APP_NAME \"calc\"\n// >>>> kelp cpp_tokens\n// >>>> kelp cpp_transition_tokens\n"
      "// >>>> kelp cpp_transition_actions\n// >>>> kelp cpp_transition_state_index\n// >>>> kelp cpp_reductions\n"
      "// >>>> kelp cpp_regex_lex\n// >>>> kelp cpp_context_lex_state\n");
  merge_template_stream(tmpl, file, emitter, grammar_names{});
  const std::string name = dir + "kelp_reader_test.cpp";
  // Binary mode keeps the line feeds as emitted, so the file on disk has the same bytes as the
  // text in memory.
  std::ofstream(name, std::ios::binary) << file.str();
  EXPECT_EQ(load_table_set(name.c_str(), t, app_name, {}), 0);
  EXPECT_EQ(app_name, "calc");
  EXPECT_EQ(t.max_reductions, 4);
  std::remove(name.c_str());
}

// Damaged copies of a generated file: every one either loads and passes the checks or is
// refused with a message; nothing else escapes and nothing reads out of bounds.
TEST(table_source_reader, damaged_files_get_messages) {
  // Builds one good text and then works on a damaged copy of it in each round.
  table_fixture f;
  const parser_tables original = make_parser_tables(f.rows, f.tokens);
  cpp_emitter_input in;
  in.tables = &original;
  in.tokens = &f.tokens;
  cpp_emitter emitter(in);
  std::ostringstream file;
  std::istringstream tmpl(
      "// >>>> kelp cpp_tokens\n// >>>> kelp cpp_transition_tokens\n// >>>> kelp cpp_transition_actions\n"
      "// >>>> kelp cpp_transition_state_index\n// >>>> kelp cpp_reductions\n// >>>> kelp cpp_string_tokens\n"
      "// >>>> kelp cpp_input_tokens\n// >>>> kelp cpp_productions\n// >>>> kelp cpp_regex_lex\n"
      "// >>>> kelp cpp_context_lex_state\n");
  merge_template_stream(tmpl, file, emitter, grammar_names{});
  const std::string good = file.str();
  // A plain char array without a terminating zero, so sizeof gives the number of choices. Most of
  // them are characters that the tokeniser or the declarations give a meaning to.
  const char replacements[] = {'0', '9', '-', ',', '}', '{', '=', '"', '\\', '/', '*', ' ', '\n', 'x', '#'};
  // The fixed seed makes every run produce the same damage, so a failing round can be repeated.
  unsigned seed = 12345;
  // A linear congruential generator in unsigned arithmetic, where overflow wraps by definition.
  // The low 8 bits are dropped because they repeat with short periods, which leaves 24 bits. The
  // seed is captured by reference, so each call moves it on.
  auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFFFF; };
  int refused = 0, loaded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    // One to three edits in a round.
    const int edits = 1 + static_cast<int>(next() % 3);
    for (int e = 0; e < edits; ++e) {
      // Taken anew for each edit because the length changes. The modulus needs a text that isn't
      // empty; a round removes at most 3 * 8 = 24 characters, far less than the text holds.
      const std::size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text[at] = replacements[next() % sizeof(replacements)]; break;
        // Removes one to eight characters; near the end, erase stops at the last one.
        case 1: text.erase(at, 1 + next() % 8); break;
        default: text.insert(at, 1, replacements[next() % sizeof(replacements)]); break;
      }
    }
    // A new set for each round, so nothing from an earlier load can fill a gap in a damaged text.
    parser_tables t;
    table_source_reader reader(t);
    try {
      reader.load_cpp_text(text);
      // A damaged number can still load as valid source, so a round counts as loaded only if the
      // tables also agree with one another.
      check_table_set(t);
      ++loaded;
    } catch (const app_exception&) {
      // Only app_exception counts as a refusal. A different exception leaves the loop and fails
      // the test.
      ++refused;
    }
  }
  // Both outcomes have to occur. Otherwise the damage was always fatal or never noticed, and the
  // rounds tested only one path.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

// Generated files as the tokeniser sees them: a character literal such as '"' in semantic
// code or template text must not open a string over the tables, and CR LF line ends load.
TEST(table_source_text, character_literal_is_one_token) {
  int line = 0;
  // In '\'' the backslash takes the next quote with it, so the third quote closes the literal, and
  // its escape stays as written. The unclosed 'open stops before the line feed, which remains a
  // token. In 1'000 the number ends at the quote, and the rest of the line becomes a literal. The
  // string after it still reads normally.
  const auto got = source_tokens("c = '\"'; d = '\\''; e 'open\nf 1'000\n\"s\"", &line);
  const std::vector<std::pair<int, std::string>> want = {
      {source_ident, "c"},    {'=', "="},           {source_other, "'\"'"}, {source_other, ";"},
      {source_ident, "d"},    {'=', "="},           {source_other, "'\\''"}, {source_other, ";"},
      {source_ident, "e"},    {source_other, "'open"}, {'\n', "\n"},       {source_ident, "f"},
      {source_number, "1"},   {source_other, "'000"}, {'\n', "\n"},        {source_string, "s"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(line, 3);
}

TEST(table_source_text, tables_after_a_quote_character_load) {
  parser_tables t;
  table_source_reader r(t);
  // Were the quote inside the literal to open a string, that string would run on to the first
  // quote of the productions and swallow their declaration with its count.
  r.load_cpp_text(
      std::string(standard_defines) +
      "case 1 : { char quote = '\"'; }\n"
      "int max_productions = 2;\nchar *productions[] = {\n    \"\",\n    \"s ::= a\",\n};\n");
  // Count and pointer are asserted first, because the comparison after them reads element 1.
  ASSERT_EQ(t.max_productions, 2);
  ASSERT_NE(t.productions, nullptr);
  EXPECT_STREQ(t.productions[1], "s ::= a");
}

TEST(table_source_text, carriage_returns_are_blanks) {
  // No token holds a carriage return: after the brace it is skipped, and after the semicolon it
  // ends that token as a blank would. The line feed behind it still comes back, so lines are
  // counted as in a file without carriage returns.
  const auto got = source_tokens("int x[] = {\r\n  1,\r\n};\r\n");
  const std::vector<std::pair<int, std::string>> want = {
      {source_ident, "int"}, {source_ident, "x"}, {source_other, "[]"}, {'=', "="}, {'{', "{"},
      {'\n', "\n"},          {source_number, "1"}, {',', ","},          {'\n', "\n"}, {'}', "}"},
      {source_other, ";"},   {'\n', "\n"},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
