// The runtime parser: an LR pushdown automaton over a parser table set, with its table-driven
// longest-match scanner, terminal stack, parse-tree stack and traces.
// The runtime is embedded as text in generated C++ parsers, so its files depend on the
// standard library only: the host passes its trace levels and flags as fields and gives the
// stream that receives all output. Embedded in one source file, they go in the order of
// output/templates/runtime_sources.cmake, without the includes of one another. A parse
// without traces runs on the parse engine (engine.h) when its tables allow.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine_build.h"
#include "parser_tables.h"
#include "token_info.h"

// Scanner trace levels; each level includes the lower ones.
enum lex_debug_levels {
  ldl_nothing = 0,
  ldl_tokens = 1,             // each returned token
  ldl_input_markers = 2,      // the token's line and marker line
  ldl_token_boundaries = 3,   // the token's offsets and lines
  ldl_return_token = 4,       // a separator and the reason for each returned token
  ldl_potential_match = 5,    // potential matches with their text
  ldl_states = 6,             // start state choice and each loop entry
  ldl_transition = 7,         // each transition
  ldl_characters = 8,         // each character read and the back-up arithmetic
  ldl_in_out = 9,             // state at entry and exit
  ldl_unget = 10,             // push-back decisions
  ldl_sol_eol = 11,           // SOL and EOL consumption
  ldl_info = 12,              // missing SOL/EOL transitions and potential-match expressions
  ldl_everything = 13
};

// White space the scanner skips before a token.
enum whitespace_options {
  ws_skip_all = 0,   // 9-13 and 32
  ws_skip_eol = 1,   // blanks only (9 and 32): line ends are significant
  ws_dont_skip = 2
};

// The parse-tree stack. Each entry stands for a bracketed text and the reduction that made it.
// The texts are kept as a tree of nodes, so that a reduction costs the same at any depth of the
// parse, and an entry's text is made (in one pass) only when it is shown. A group's text is "[",
// its children's texts and "]"; a group begun by a terminal's own "]" has no "[" of its own.
class parse_tree_stack {
 public:
  void push(const std::string& text, int red);  // a terminal's text, or "" for an empty production
  // The n entries on top become one entry of red, bracketed; missing entries read "<empty?>".
  // When the leftmost of them is of red too and its text ends in "]", the new entry continues
  // its bracket instead (one bracket for consecutive applications of a left-recursive rule).
  void merge(int red, int n);
  void pop() { entries_.pop_back(); }
  void clear();
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  int red(std::size_t i) const { return nodes_[static_cast<std::size_t>(entries_[i])].red; }
  std::string text(std::size_t i) const;  // entry i, counted from the bottom
  std::string top_text() const { return text(entries_.size() - 1); }

 private:
  struct node {
    std::string text;  // a terminal's text
    int red = 0;
    bool group = false, open = false;
    int first = -1, last = -1, next = -1;  // a group's children, and the next sibling
  };
  int add_node(node n);
  void add_child(int group, int child);
  bool ends_in_bracket(int id) const;
  void append_text(int id, std::string& out) const;

  std::vector<node> nodes_;
  std::vector<int> entries_;
};

class parser;

// Called at every reduction: argv[0..argc-1] are the texts of the production's terminals from
// left to right, argv[argc] the lookahead's text, argt[i] describes argv[i]. Returns 0 to go
// on; any other value ends the parse and becomes its result, with a message in error (when
// left empty, "Semantic error %d" is filled in).
using parser_semantic_fn = std::function<int(int red, int argc, const std::string* argv,
                                             token_info* const* argt, std::string& error)>;
// Returns the next token for the given parser state and pushes its text on the terminal stack.
using parser_lex_fn = std::function<int(parser& p, int state)>;

class parser : public parser_tables {
 public:
  static constexpr int eof = -1;  // end of input: distinct from every byte value 0-255

  // out receives every trace and message. Absent functions mean default_lex and a semantic
  // function that does nothing. compiled, when given, is the table set that link() binds (it
  // must outlive the parser); without it link() leaves every table empty.
  explicit parser(std::ostream& out, parser_semantic_fn semantic_function = nullptr,
                  parser_lex_fn lexical_function = nullptr,
                  const parser_tables* compiled = nullptr);
  ~parser();
  parser(const parser&) = delete;
  parser& operator=(const parser&) = delete;

  // Tables. link() binds the compiled-in set; link(tables) binds the given set, sharing the
  // storage of a loaded one. destroy() pops every terminal, releases owned tables and
  // re-initialises the object.
  void link();
  void link(const parser_tables& tables);
  void init();
  void destroy();

  // A lexer index made ahead for the lexer tables it names (kelp's built-in reader carries
  // one): a scan over exactly those tables takes it instead of indexing them itself.
  struct lexer_index_data {
    const int* state_action;  // the lexer tables it was made from
    const int* state_match;
    int rows, columns, classes, stride;
    const int* class_of;    // per column
    const int* cells;       // rows x stride
    const int* byte_class;  // 256 entries
    int sol_class, eol_class;
    bool anchored;
  };
  void use_lexer_index(const lexer_index_data* index) {
    prebuilt_lexer_ = index;
    lexer_.built = false;
  }
  // The index of the current lexer tables, built if need be; it points into the parser.
  lexer_index_data lexer_index_now();

  void whitespace_option(int value) { opt_whitespace = value; }
  void transitions_option(int value) { opt_transitions = value; }
  void parse_tree_option(int value) { opt_parse_tree = value; }
  void lex_debug_option(int value) { opt_lex_debug = value; }

  // The printable (regex_tokens) name of a token number; "" when there is none.
  std::string token_name(int token) const;
  // The string_tokens entry (the name as written; a regular expression with its slashes).
  std::string token_string(int token) const;
  // "EOF", "^SOL", "EOL$", the character itself for 32-126, otherwise "\xHH".
  std::string printable(int c) const;

  // The action of a state on a token: a > 0 shifts or goes to state a, a < 0 reduces by
  // production -a, 0 is an error. A state whose run starts with ANY reduces on every token.
  int get_action(int from_state, int on_token) const;
  // 0 accepted, -1 unrecognised input, -2 unexpected token, -3 internal error, or the
  // semantic function's non-zero result; the message is in error.
  [[nodiscard]] int parse();
  // Parses the stream and prints a line end and "string accepted" or the error.
  [[nodiscard]] int execute(std::istream& in);

  // Scanner.
  int set_input_stream(std::istream& in);
  int igetc();
  void read_ahead();
  void ungets(const std::string& s);
  void ungets(int ch);
  void flush_unget_buffer();
  std::string unget_buffer() const;
  std::string input_marker();
  int default_lex(int state);
  int get_token(int state);

  // Terminal stack and parse tree.
  void pushterm(const std::string& text, const token_info& info);
  void popterm(int i = 1);
  std::string term_str(int sp) const;
  std::string reduction_str(int red, const std::string* lookahead) const;
  std::string arg_str(int argc, const std::string* argv, token_info* const* argt) const;
  void stx_merge(int red, int n);
  void print_parse_tree();
  void print_productions();

  // Line feed, tab, carriage return as \n \t \r; any other byte below 32 or above 126 as \xHH.
  static std::string escape_whitespace(const std::string& text);

  parser_lex_fn lex;
  parser_semantic_fn semantics;
  // The semantic function as a plain function of a host object (context), called in place of
  // semantics when set: a member of the host without the cost of a std::function call.
  using semantic_hook = int (*)(void* context, int red, int argc, const std::string* argv,
                                token_info* const* argt, std::string& error);
  semantic_hook semantic_call = nullptr;
  void* semantic_context = nullptr;

  // Terminal stack: entry tsp (-1 when empty) is always the lookahead. terminal_token[i] is
  // owned by the parser (null above tsp) and freed when the entry is popped.
  std::vector<std::string> terminal_stack;
  std::vector<token_info*> terminal_token;
  int tsp = -1;
  parse_tree_stack stx;

  std::string error;  // message of the last parse
  int ret = 0;        // result of the last parse
  int error_state = 0;  // the state of the last unexpected token (what it expected)

  // Options.
  int opt_transitions = 0;  // print transitions
  int opt_parse_tree = 0;   // 1 one line, 2 also by levels
  int opt_whitespace = ws_skip_all;
  int opt_lex_debug = ldl_nothing;

  // Reporting flags of the hosting program (not reset by init).
  int aflag = 0;  // print terminal arguments with reductions, detail 1-4
  int nflag = 0;  // trace only reductions that have terminals
  int rflag = 0;  // print reductions
  int sflag = 0;  // print the parse-tree top with reductions
  int lflag = 0;  // print the lookahead with reductions
  int eflag = 0;  // no "expecting" part in syntax errors
  int kflag = 0;  // ignore the context-aware lexer tables
  int Gflag = 0;  // debug level
  std::string program_name = "kelp";  // names the program in execute's messages
  bool use_engine = true;  // a quiet parse runs on the parse engine (engine.h)
  // A quiet parse with a semantic function runs on the engine too (a grammar without an error
  // token); the programs that carry the runtime ask for it.
  bool engine_semantics = false;
  // Per reduction whether the semantic function does anything for it there (null: every one).
  const unsigned char* engine_actions = nullptr;
  // Engine tables prepared in advance for the table set the parser holds now (null: none); a
  // parse uses them while the set stays that one. A program built with
  // KELP_PARSE_ENGINE_PREPARED has no other: it carries no table builder.
  void use_prepared_engine(const engine_tables* prepared) {
    prepared_.tables = prepared;
    prepared_.tokens = transition_tokens;
    prepared_.actions = transition_actions;
    prepared_.state_index = transition_state_index;
    prepared_.lexer = regex_lex_state_action;
    prepared_.reductions = reductions;
  }

  // Scanner state. text holds every character read from the current stream (end of input is
  // not stored); the offset of the current character c is cpos - 1.
  std::istream* input = nullptr;
  std::shared_ptr<std::string> text;
  int c = eof;
  int line = 1;    // lines over all streams
  int ioline = 1;  // lines in this stream
  int cpos = 0;    // characters read
  int sol = 0;     // the previous character was the start of input or an end of line
  int eol = 0;     // the current character is end of input or an end of line
  std::string ungetbuf;
  int ubp = -1;  // next character of ungetbuf, -1 when empty
  token_info tin;
  int lex_token = -2;  // the token returned last; -2 before the first

 private:
  static std::string fmt(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;
  // Character classes of the scanner: end of line, space (skip-all mode), blank.
  static bool is_eol_char(int ch) { return ch == 0 || ch == 10 || ch == 13; }
  static bool is_space_char(int ch) { return (ch >= 9 && ch <= 13) || ch == 32; }
  static bool is_blank_char(int ch) { return ch == 9 || ch == 32; }
  bool lex_trace(int level) const { return opt_lex_debug >= level; }
  int current_line() const { return c == '\n' ? ioline - 1 : ioline; }
  bool valid_row(int row) const;
  int lex_entry(int row, int column) const;
  int lex_match(int row) const;
  int lex_return(int token, const std::string& word);
  void lex_take(std::string& word, const char* trace);
  // Where the scan loop of default_lex stopped: the row, the characters taken (q), those at
  // the last match (rq) and the token matched there, the characters skipped as white space,
  // and at the last match the offset of the next character and the end and line of the
  // last character taken.
  struct lex_scan {
    int row = 0, q = 0, rq = 0, token = -1, getc_count = 0;
    int restored = 0, match_end = 0, match_line_end = 0;
  };
  // The one scan loop and the white space before a token, run by every path of the scanner
  // (see scanner.cpp); the path is a policy type.
  template <class P>
  static bool scan_white(P& p, int mode);
  template <class P>
  static bool scan_rows(P& p);
  struct traced_scan;
  struct quick_scan_path;
  template <bool anchored>
  struct quiet_scan_path;
  void scan_traced(lex_scan& s, std::string& word);
  int start_row(int state, bool& context) const;
  // default_lex without traces, for a stream with nothing pushed back and a current
  // character, from the given lexer row.
  int quiet_lex(int start_row) {
    if (!lexer_.anchored)
      if (const int token = quick_scan(start_row)) return token;
    return quiet_slow(start_row);
  }
  int quiet_slow(int start_row);
  int quick_scan(int start_row);
  template <bool anchored>
  int quiet_scan(int start_row);
  int finish_lex(const lex_scan& scan, std::string& word, int prev_token);
  int read_byte();
  bool fill_input();
  // The string of the entry above tsp, where the scanner builds the next token's text.
  std::string& next_word() {
    const std::size_t at = static_cast<std::size_t>(tsp + 1);
    if (at >= terminal_stack.size() || at >= infos_.size()) grow_terminals(at);
    return terminal_stack[at];
  }
  void grow_terminals(std::size_t at);
  // A token starting at the current character: next_word() emptied, tin's span opened.
  std::string& begin_token() {
    std::string& word = next_word();
    word.clear();
    tin.start = cpos > 0 ? cpos - 1 : 0;
    tin.line_start = current_line();
    tin.end = tin.start - 1;
    tin.line_end = tin.line_start;
    return word;
  }
  // pushterm of the text that the scanner built in next_word(), with tin.
  void push_word() {
    const std::size_t at = static_cast<std::size_t>(++tsp);
    *(terminal_token[at] = infos_[at].get()) = tin;
    if (Gflag > 1) trace_push();
  }
  void trace_push();
  void remove_terminal(int k);
  // popterm(i) without traces, for 0 < i <= tsp: the entries below the top go, and the top
  // (text and record) moves down to tsp - i. A move keeps both buffers (the source gets the
  // target's, or stays short) and empties the source.
  void pop_terminals(int i) {
    const std::size_t to = static_cast<std::size_t>(tsp - i);
    const std::size_t from = static_cast<std::size_t>(tsp);
    std::string* const texts = terminal_stack.data();
    token_info** const records = terminal_token.data();
    for (std::size_t k = to + 1; k < from; ++k) {
      texts[k].clear();
      records[k] = nullptr;
    }
    texts[to] = std::move(texts[from]);
    infos_[to].swap(infos_[from]);
    records[to] = infos_[to].get();
    records[from] = nullptr;
    tsp -= i;
  }
  int find_action(int from_state, int on_token) const;
  int search_action(int from_state, int on_token) const;
  void build_action_index() const;
  void release_terminals();
  template <bool traced>
  int parse_steps();
  bool checked_tables() const;
  int unrecognised_input();
  int unexpected_token(int from, int token);
  int tables_loop(int state);
  int semantic_failure(int result);
  int reduction_overflow(int red, int n, int argc, int states);
  int discarded_lhs(int token, bool traced);
  void trace_reduction(int red, int from, int top, int to, int n, int argc,
                       const std::string* argv, token_info* const* argt, bool remove_lhs);
  void print_terminal_stack(const char* what) const;
  // Error recovery (recovery.cpp).
  void build_recovery_index();
  std::size_t recovery_depth(const std::vector<int>& states, std::size_t depth) const;
  int recover(std::vector<int>& states, std::size_t& depth, std::size_t to, bool discard);
  int recovery_failed(int failure, bool at_end);
  int recovered_errors(int failure, int errors);
  struct recovery_index {
    const int* tokens = nullptr;             // the transition tokens it was built for
    std::vector<char> entered_on_terminal;  // per state
  };
  recovery_index recovery_;

  std::ostream* out_;
  const parser_tables* compiled_;
  int empty_at_ = -1;   // offset of the last empty token
  int empty_run_ = 0;   // empty tokens returned there in a row

  // The token_info record of each terminal-stack entry: terminal_token[i] points at infos_[i]
  // while i <= tsp. Records above tsp may still share the text of the current stream (so that
  // a push need not touch its use count); set_input_stream lets go of it. The scanner builds a
  // token's text in the entry above tsp, so that a push moves nothing.
  std::vector<std::unique_ptr<token_info>> infos_;

  // Characters taken from the input stream and not read yet: in_buffer_[in_pos_, in_end_).
  // The stream is read in blocks of what it holds ready, never waiting for more than a
  // character-by-character read would.
  std::vector<char> in_buffer_;
  std::size_t in_pos_ = 0, in_end_ = 0;

  // The action lookup: every (state, token) pair of the transition runs in one open-addressing
  // hash table, built from the tables when a parse starts (or get_action is first asked) and
  // rebuilt when they change. Per state, how it answers: from the hash table, ANY (the whole
  // state reduces by its first action), by binary search (a run that is not strictly ascending,
  // which the tables of an automaton never have), or not at all (a run outside the tables).
  enum action_kind : std::uint8_t { ak_none, ak_hashed, ak_any, ak_search };
  struct action_slot {
    std::uint64_t key;  // state and token; ~0 for an empty slot
    int action;
  };
  struct action_index {
    const int* tokens = nullptr;
    const int* actions = nullptr;
    const int* state_index = nullptr;
    int max_tokens = -1, max_actions = -1, max_state_index = -1, any = -1;
    bool built = false;
    std::vector<std::uint8_t> kind;  // per state
    std::vector<action_slot> slots;  // a power of two, at most half full
    unsigned shift = 63;             // 64 - log2(slots)
    // For tables of moderate size, the answer for every state and every token below
    // dense_tokens (all tokens of the runs), row by row (rows a power of two wide); empty
    // otherwise.
    std::vector<int> dense;
    std::size_t dense_tokens = 0;
    unsigned dense_shift = 0;  // row s starts at s << dense_shift
    bool dense_valid = false;  // every action > 0 of the rows is a row: dense[action] exists
    int lowest = 0;            // the least action of the rows

  };
  mutable action_index actions_;
  std::vector<int> state_stack_;  // the state stack of parse(), kept for the next parse
  // The parse engine's tables for a quiet parse without semantic or lexical functions, made
  // from the table set when such a parse first starts (and again when the set changes).
  struct engine_index {
    const int* tokens = nullptr;
    const int* actions = nullptr;
    const int* state_index = nullptr;
    const int* lexer = nullptr;
    const reduction* reductions = nullptr;
    bool built = false, usable = false, ignore_context = false;
    engine_table_data data;
  };
  std::unique_ptr<engine_index> engine_;
  struct prepared_engine {
    const engine_tables* tables = nullptr;
    const int* tokens = nullptr;
    const int* actions = nullptr;
    const int* state_index = nullptr;
    const int* lexer = nullptr;
    const reduction* reductions = nullptr;
  } prepared_;
  bool engine_current();
  int engine_parse();

  // The lexer rows with equal columns merged into byte classes: the same entries (targets
  // outside the table already 0) in a fraction of the memory, so that a scan touches fewer
  // cache lines. Built from the lexer table when a scan starts, rebuilt when it changes.
  struct lexer_index {
    const int* state_action = nullptr;
    const int* state_match = nullptr;
    int max_states = -1, max_actions = -1, chars = -1, sol = -1, eol = -1;
    bool built = false;
    int rows = 0, classes = 0, stride = 0;
    std::vector<int> class_of;  // per column
    // rows x stride: per row the entries of the classes, where an entry t > 0 is held as
    // t * stride (the offset of row t), then the row's match entry (0 = none).
    std::vector<int> cells;
    // For the quiet scan: the class of each byte value, where a byte that the rows cannot
    // take (at or above regex_lex_chars, or outside the row) has a class of zeros; the classes
    // of the SOL and EOL columns in the same way; whether any row has an SOL or EOL entry.
    int byte_class[256] = {};
    int sol_class = 0, eol_class = 0;
    bool anchored = false;
  };
  lexer_index lexer_;
  const lexer_index_data* prebuilt_lexer_ = nullptr;
  void build_lexer_index();
  bool lexer_current();
};
