// lex_test_main: option parsing, token numbering, the ordinary lexer build and the scan loop
// with its long and short (-s, -x) result forms. The scanner itself is the runtime parser's.
#include "regex/lex_test_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "automaton/automaton.h"
#include "support/common_help.h"
#include "support/option_scanner.h"
#include "grammar/grammar.h"
#include "regex/escapes.h"
#include "regex/lexer_gen.h"
#include "regex/lexer_listing.h"
#include "runtime/engine_stream.h"
#include "runtime/parser.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/text.h"

namespace {

// The texts given with the options. Whether an option was given is read from opt, not from an
// empty string here, so an empty input or expected text still counts as given.
struct lex_test_values {
  std::string escape_character;
  std::string input_string;
  std::string input_file;
  std::string expected;
};

// Takes the options out of the arguments. Afterwards argc and argv are read as the token list
// alone, so this has to run before the tokens are numbered.
void scan_lex_test_options(int& argc, char** argv, lex_test_values& values) {
  option_form form;
  form.letters = "ctkwslneNh";
  form.values = {{'E', "escape_character", &values.escape_character},
                 {'i', "input_string", &values.input_string},
                 {'f', "input_filename.ext", &values.input_file},
                 {'x', "expect_string", &values.expected}};
  form.unknown = unknown_letters::ignore;
  // K is no letter of its own in opt: it sets the trace count t straight to its maximum, as if t
  // had been repeated often enough.
  form.hook = [](char letter) {
    if (letter != 'K') return hook_result::not_mine;
    opt['t'] = max_trace_level;
    return hook_result::taken;
  };
  scan_options(argc, argv, form);
  // Naming an escape character with -E also turns decoding on, so later code needs to test only e.
  if (opt['E']) ++opt['e'];
}

// Tokens numbered from 1 in argument order (with -c a one-character token takes its code and
// the others count from 256); a token given twice keeps its first number. The standard tokens
// follow the last number, after the command-line tokens in the table's order.
void fill_token_table(token_table& table, int argc, char** argv, bool quiet) {
  // The counter for tokens without a code of their own. Plain numbering gives "int" 1 and "=" 2;
  // with -c, "=" takes 61 and "int" takes 256, above the single-byte codes.
  std::uint32_t next = opt['c'] ? 256 : 1;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    std::uint32_t code = static_cast<unsigned char>(name.empty() ? 0 : name[0]);
    // Nothing in this loop advances next, so that is left to find_or_create through the pointer. A
    // one-character token under -c passes the throwaway code instead, which leaves the counter
    // alone.
    std::uint32_t* holder = opt['c'] && name.size() == 1 ? &code : &next;
    token* t = table.find_or_create(name, holder);
    // The length test keeps a single "/" a plain token, although it both starts and ends with a
    // slash.
    if (name.size() >= 2 && name.front() == '/' && name.back() == '/') t->regex = 1;
    if (!quiet)
      print("lex_test_main: assign token %d = \"%s\"\n", static_cast<int>(t->id), name.c_str());
  }
  table.add_standard_tokens(next);
}

// A runtime parser set up for scanning only: the lexer's table block (not owned), the token
// names by number, the standard token numbers; no parser tables and no context tables.
class lex_scanner {
 public:
  // The tables point into the lexer's block, so the lexer must outlive this object and must not be
  // rebuilt while it is in use.
  lex_scanner(const regex& lexer, const token_table& table) {
    const lexer_block_view block = lexer_view(lexer);
    tables_.regex_lex_max_states = block.max_states;
    tables_.regex_lex_max_actions = lexer_columns;
    tables_.regex_lex_chars = 256;
    tables_.regex_lex_SOL = 256;
    tables_.regex_lex_EOL = 257;
    tables_.regex_lex_state_action = block.state_action;
    tables_.regex_lex_state_match = block.state_match;
    tables_.context_lex_contexts = 0;
    tables_.context_lex_max_states = 0;
    tables_.context_lex_state = no_context_;

    // Names are looked up by token number, so the arrays need highest + 1 places, not one for each
    // token. Under -c the numbers have gaps, and those places stay empty.
    std::uint32_t highest = 0;
    for (const token* t : table.tokens) highest = std::max(highest, t->id);
    std::vector<std::string> names(highest + 1), friendly(highest + 1);
    for (const token* t : table.tokens) {
      names[t->id] = t->name;
      friendly[t->id] = t->friendly_name;
    }
    tables_.max_tokens = static_cast<int>(table.tokens.count());
    tables_.max_string_tokens = tables_.max_regex_tokens = static_cast<int>(highest) + 1;
    // The two vectors end with the constructor, so the text pointers left in tables_ have to come
    // from storage that tables_ owns.
    tables_.string_tokens = tables_.owned_storage().keep_texts(names);
    tables_.regex_tokens = tables_.owned_storage().keep_texts(friendly);
    tables_.standard_token_error = static_cast<int>(table.error->id);
    tables_.standard_token_eos = static_cast<int>(table.eos->id);
    tables_.standard_token_any = static_cast<int>(table.any->id);
    // The parser gets the address of tables_, so the tables are filled first, and the object
    // should stay where it was built.
    scanner_ = std::make_unique<parser>(kout(), nullptr, nullptr, &tables_);
    scanner_->Gflag = opt['G'];
  }

  void whitespace(int mode) { scanner_->whitespace_option(mode); }
  void trace_level(int level) { scanner_->lex_debug_option(level); }
  void ignore_contexts(bool on) { scanner_->kflag = on ? 1 : 0; }

  // Scans in up to EOS or ERROR. The short result text goes to result, or, with stream, to
  // standard output as it grows (followed by a line end), or nowhere; with print_terminals
  // each token's terminal text is printed on its own line.
  void scan(std::istream& in, bool print_terminals, std::string* result, bool stream) {
    parser& p = *scanner_;
    std::string chunk;
    // Without result the text collects in a local chunk. With neither result nor stream, keep is
    // false and no result text is made at all.
    std::string& text = result ? *result : chunk;
    const bool keep = result || stream;
    // Without traces the parse engine's scanner reads the stream, with the same tokens.
    engine_table_data data;
    // The quick path needs lexer traces off, Gflag at most 1, a stream buffer to read from and
    // tables the engine can take. Otherwise the parser below scans and builds the same result
    // text, so a change of format belongs in both loops.
    if (p.opt_lex_debug == ldl_nothing && p.Gflag <= 1 && in.rdbuf() &&
        build_engine_lexer(tables_, data, p.kflag != 0)) {
      parse_engine e(data.tables);
      e.whitespace = p.opt_whitespace;
      e.start(engine_source{engine_stream_more, in.rdbuf()});
      // "N:" of every token number the names know, made once.
      std::vector<std::string> prefixes(static_cast<std::size_t>(std::max(tables_.max_regex_tokens, 0)));
      for (std::size_t k = 0; k < prefixes.size(); ++k) prefixes[k] = std::to_string(k) + ":";
      list_text list(text);
      for (;;) {
        const int token = e.scan(0);
        if (keep) {
          if (token == tables_.standard_token_eos) {
            list.put("EOS");
          } else if (token == tables_.standard_token_error) {
            list.put("ERROR");
          } else {
            if (token >= 0 && static_cast<std::size_t>(token) < prefixes.size())
              list.put(prefixes[static_cast<std::size_t>(token)]);
            else
              list.put(std::to_string(token) + ":");
            // The token's text is read at the top of the engine's stack, so copying and printing
            // it come before pop_lookahead.
            const std::string_view word = e.text_of(e.terminal(e.tsp));
            if (needs_escape(word))
              list.put(parse_engine::escape_whitespace(word));
            else
              list.put(word);
          }
        }
        if (print_terminals) print_text(e.term_str(e.tsp) + "\n");
        e.pop_lookahead();
        // Leaving before the separator is added makes the text end in EOS or ERROR without a
        // trailing comma.
        if (token == tables_.standard_token_eos || token == tables_.standard_token_error) break;
        if (keep) list.put(", ");
        // Long output is written in pieces of about 64 KiB, so memory does not grow with the
        // input. A caller that compares the result passes stream as false and gets the text whole.
        if (stream && list.size() >= 1 << 16) {
          print_text(list.done());
          list.clear();
        }
      }
      if (stream) {
        list.put("\n");
        print_text(list.done());
      }
      // Cuts off the spare room behind the text. Without this, result would end in filler bytes
      // and never equal the expected string.
      list.done();
      return;
    }
    p.set_input_stream(in);
    for (;;) {
      const int token = p.get_token(0);
      if (keep) {
        if (token == tables_.standard_token_eos) {
          text += "EOS";
        } else if (token == tables_.standard_token_error) {
          text += "ERROR";
        } else {
          text += std::to_string(token);
          text += ':';
          // An empty stack leaves just the number and colon. As in the other loop, the text is
          // taken before the token is popped.
          if (p.tsp >= 0) append_escaped(text, p.terminal_stack[static_cast<std::size_t>(p.tsp)]);
        }
      }
      if (print_terminals) print_text(p.term_str(p.tsp) + "\n");
      p.popterm(1);
      if (token == tables_.standard_token_eos || token == tables_.standard_token_error) break;
      if (keep) text += ", ";
      if (stream && text.size() >= 1 << 16) {
        print_text(text);
        text.clear();
      }
    }
    if (stream) {
      text += "\n";
      print_text(text);
    }
  }

 private:
  // A text that grows by copies into room made ahead (the list of a long scan is most of the
  // work of -Ls); done() gives it its size.
  struct list_text {
    // While the list grows, the size of s is the room and used is the length of the real text. So
    // s can't be read before done(), except for its first used bytes.
    std::string& s;
    std::size_t used;
    explicit list_text(std::string& text) : s(text), used(text.size()) {}
    void put(std::string_view piece) {
      // Room at least doubles, which keeps the number of reallocations low. The first piece of 2
      // bytes in an empty string makes room for 0 + 2 + 4096 = 4098 bytes.
      if (used + piece.size() > s.size()) s.resize(std::max(2 * s.size(), used + piece.size() + 4096));
      std::memcpy(&s[used], piece.data(), piece.size());
      used += piece.size();
    }
    std::size_t size() const { return used; }
    // Sets the true size. More pieces can follow, since put() then makes room again.
    std::string& done() {
      s.resize(used);
      return s;
    }
    void clear() {
      s.clear();
      used = 0;
    }
  };
  // True for a byte outside 32 to 126: a space passes as it is, while a tab, a line feed or a byte
  // above 126 sends the whole text through escape_whitespace.
  static bool needs_escape(std::string_view text) {
    for (const char ch : text) {
      const unsigned char u = static_cast<unsigned char>(ch);
      if (u < 32 || u > 126) return true;
    }
    return false;
  }

  // Appends the escape_whitespace form of text; most texts have nothing to escape.
  static void append_escaped(std::string& to, std::string_view text) {
    for (const char ch : text) {
      const unsigned char u = static_cast<unsigned char>(ch);
      // Nothing has been appended yet when the first such byte turns up, so adding the escaped
      // form of the whole text repeats no part of it.
      if (u < 32 || u > 126) {
        to += parse_engine::escape_whitespace(text);
        return;
      }
    }
    to += text;
  }

  static constexpr int no_context_[1] = {0};
  // Declared before scanner_, so it is destroyed after the parser that was given its address.
  parser_tables tables_;
  std::unique_ptr<parser> scanner_;
};

}  // namespace

// Rebuilds the command line for the -x report. Arguments starting with a dash stay bare and the
// others get quotes, so an empty argument still shows, as "".
std::string lex_test_command_text(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    if (argv[i][0] == '-') {
      text += argv[i];
    } else {
      text += '"';
      text += argv[i];
      text += '"';
    }
  }
  return text;
}

// Level 0, which is also what a call without tokens gives, prints the short form and points to
// -L?. Higher levels add the options and examples.
void print_lex_test_usage(int help_level) {
  print_named_lines({"\n",
               "  usage: %s -L [-ctTwslnN] {\"plain_string_token\" | \"/regular_expression_token/\"} ...\n",
               "              {[-e] [-E escape_character] -i match_string | -f input_filename.ext}\n",
               "              [-x expected_output]\n", "              [-GWTV-?]\n"});
  if (help_level == 0) {
    print_named_lines({"\n", "       use: %s -L? for more help\n", "\n"});
    return;
  }
  print_named_lines({"\n", "  %s -L tests the regex lexical scanner.\n", "  \n", "  -options:\n", "\n",
               "     -c ensure token ids for single character token names = ascii of the character\n",
               "     -t print tokens as they are read (more t's for lexical scanner debug info)\n",
               "     -k don't use context aware lexing\n",
               "     -K lexical scanner debug everything, equivalent to -ttttt...\n",
               "     -w don't ignore end of lines (\\n, \\f)  (\\r is always ignored)\n",
               "     -ww don't ignore any whitespace (\\n \\f \\v \\t ' ')   (\\r is always ignored)\n",
               "     -s short output format (for regression tests, same format at -x expects)\n",
               "     -l dump regex lex tables\n",
               "     -n do not execute the parser (used to show the debug tables when parsing might go nuts)\n",
               "     -e -i input_string contains escape sequences (like \\n) that need to be descaped\n",
               "     -E escape_character, like -e above, but escape sequences start with escape_character\n",
               "     -N suppress warning messages\n"});
  print_common_option_lines();
  print_named_lines({"\n", "  Examples:\n", "\n",
               "    %s -L \"int\" \"while\" \"=\" \"/[0-9]+/\" \"/[a-z]+/\" \"/[[:space:]]+/\" -iw \"int interest = 40\"\n",
               "    %s -L \"int\" \"while\" \"=\" \"/[0-9]+/\" \"/[a-z]+/\" -i \"int interest = 40\"\n",
               "    %s -Ls \"/[a-z]+/\" \"=\" \"/[0-9]+/\" -i \"that = 86\" -x \"1:that, 2:=, 3:86, EOS\"\n",
               "\n"});
}

int lex_test_main(int argc, char** argv) {
  // Taken before the options are scanned, because the scan changes argc and the report needs the
  // arguments as they were given.
  const std::string command = lex_test_command_text(argc, argv);
  lex_test_values values;
  scan_lex_test_options(argc, argv, values);
  if (opt['?'] || argc < 2) {
    print_lex_test_usage(opt['?']);
    return 0;
  }
  const bool quiet = opt['s'] != 0;
  if (!quiet) print("\n");

  token_table table;
  fill_token_table(table, argc, argv, quiet);
  if (!quiet) {
    print("\n");
    print_token_listing(table);
  }
  token_refs all_tokens, input_tokens;
  build_token_lists(table, all_tokens, input_tokens);

  regex_options options;
  options.debug_level = opt['G'];
  options.sol_prefix_mode = std::min(opt['h'], 2);
  regex lexer(options);
  int warnings = 0;
  // A nonzero result from the build ends the run and becomes the exit code, before a listing or
  // scan could use the lexer.
  const int built = build_regex_lexer(input_tokens, lexer,
                                      static_cast<int>(table.error->id), warnings, 0, opt['N'] != 0);
  if (built != 0) return built;
  if (opt['l']) {
    if (quiet) print("\n");
    write_lexer_table_listing(kout(), lexer_view(lexer), all_tokens);
    print("\n");
  }

  // The scanner borrows the table block of lexer. Being declared later, it is destroyed first.
  lex_scanner scanner(lexer, table);
  // The count picks the mode: no w leaves the scanner's default, one gives ws_skip_eol, two or
  // more give ws_dont_skip.
  if (opt['w']) scanner.whitespace(opt['w'] >= 2 ? ws_dont_skip : ws_skip_eol);
  // The count can exceed the highest level, for example with -K followed by -t, so it is capped
  // here.
  scanner.trace_level(std::min(opt['t'], static_cast<int>(max_trace_level)));
  scanner.ignore_contexts(opt['k'] != 0);

  // Exactly one source is needed. This is checked ahead of -n, so a run that only shows tables
  // also has to name an input.
  if (opt['f'] && opt['i'])
    throw_exception("specify -f input_filename.ext or -i \"intput_string\", but not both");
  if (!opt['f'] && !opt['i'])
    throw_exception("specify -f input_filename.ext or -i \"intput_string\" for lexical scan");
  if (opt['n']) return 0;

  // Both streams live outside the branches below, because in points to one of them until the scan
  // is over.
  std::ifstream file;
  std::istringstream string_input;
  std::istream* in = &string_input;
  if (opt['f']) {
    // Binary mode hands the bytes to the scanner unchanged, also on platforms that translate line
    // ends in text mode.
    file = infilestream(values.input_file, std::ios::in | std::ios::binary);
    if (!file.good()) throw_exception("input file: %s", fileerror().c_str());
    in = &file;
    if (!quiet) print("lex_test_main: lexing file: %s\n", values.input_file.c_str());
  } else {
    std::string input = values.input_string;
    if (opt['e']) {
      // Only the first character of the -E text counts, and plain -e uses the backslash. With -E
      // %, the input a%tb becomes a, a tab, b.
      const char e = values.escape_character.empty() ? '\\' : values.escape_character[0];
      input = decode_escapes(input, e);
    }
    if (!quiet) print("lex_test_main: lexing string: %s\n", input.c_str());
    string_input.str(input);
  }
  if (!quiet) print("\n");

  // Without -x the result text is only printed (with -s), so it is written as it grows.
  std::string result;
  // Three cases: with -x the text is collected for the comparison, with -s alone it is streamed to
  // the output, and with neither only the terminals are printed. With -x but no -s, terminals are
  // printed as well.
  scanner.scan(*in, !quiet, opt['x'] ? &result : nullptr, quiet && !opt['x']);
  if (!quiet) print("\n");

  // Without an expected text the exit code is 0, even if the scan stopped at ERROR.
  if (!opt['x']) return 0;
  // The match is exact, separators included: "1:that, 2:=, 3:86, EOS" fails if a space is missing.
  const bool pass = result == values.expected;
  std::string line = pass ? "   Pass" : "** FAIL";
  if (quiet) {
    line += pass ? strf(" : %s -L %s", app.name, command.c_str())
                 : strf(" : %s -L %s :GOT: %s", app.name, command.c_str(), result.c_str());
  }
  // The line can hold percent signs from the command or the input, so it is passed as an argument
  // and not as the format.
  print("%s\n", line.c_str());
  return pass ? 0 : 1;
}
