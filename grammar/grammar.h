// The grammar model: tokens, productions, the token and production tables and the named code
// blocks. A grammar reader fills them; the automaton refers to them (never owning them) and
// fills the analysis fields. Every collection is a list in creation order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "support/list.h"

// Where the grammar file first named a token, as the reader's scanner shows it: the source
// line with its number, and the line of carets under the token. The reader keeps the position
// and makes the two lines only when a message asks for them, so naming tokens stays linear in
// the length of a line.
struct token_origin {
  virtual ~token_origin() = default;
  virtual std::string line() const = 0;
  virtual std::string mark() const = 0;
};

struct token {
  std::uint32_t id = 0;                 // unique within one token_table
  std::string name;                     // as written; a regular expression keeps its slashes
  std::string friendly_name;            // starts as name; readers rename regular expressions
  std::string ident;                    // identifier form of name (ident_of)
  std::string define_name;              // "TOK_" + ident
  std::string printable_name;           // escape_string(name)
  std::string printable_friendly_name;  // starts as printable_name, follows friendly_name
  std::uint32_t goal = 0;               // 1 on the left-hand side of the first production
  std::uint32_t terminal = 1;           // cleared for every left-hand side by the analysis
  std::uint32_t nullable = 0;           // 1 for the standard NULL; extended by the analysis
  std::uint32_t real = 0;               // 1 named in the grammar, 0 the six standard tokens
  std::uint32_t regex = 0;              // 1 a regular-expression token
  std::uint32_t active = 1;             // 0 once the analysis eliminates the token
  std::uint32_t kind = 0;               // 0..5, the analysis' classification
  std::uint32_t order_state = 0;        // 0 pending, 1 ready, 3 done: production ordering
  std::shared_ptr<const token_origin> origin;  // where the grammar first named it; may be null
};

using token_refs = list<token, ownership::refers>;

struct production {
  std::uint32_t id = 0;           // 1 for the first added, then consecutive; 0 until added
  std::uint32_t nulls = 0;        // how often the standard NULL stands on the right-hand side
  std::uint32_t reachable = 0;    // computed by the analysis
  std::int32_t terminating = 0;   // analysis: pending count, -1 known; afterwards 1 or 0
  token_refs tokens;              // left-hand side first, then the right-hand side in order
  std::string code;               // attached code segment; empty when none
  token* scope = nullptr;         // the token that scopes it; null when unscoped
  std::uint32_t has_scope = 0;    // 1 when scope was found
  std::uint32_t last_reduce_state = 0;
  std::uint32_t order = 0;        // working field of the production ordering
  std::uint32_t line = 0;         // grammar file line of the production
  std::uint32_t column = 0;       // column (from 1) where it begins on that line; 0 unknown

  token* lhs() const { return tokens.get(0); }
  // Number of right-hand-side symbols (tokens.count() - 1, 0 for an empty list).
  std::uint32_t rhs_count() const { return tokens.empty() ? 0 : tokens.count() - 1; }
  // The i-th right-hand-side token, 0-based; null out of range.
  token* rhs(std::uint32_t i) const { return tokens.get(static_cast<long long>(i) + 1); }
};

using production_refs = list<production, ownership::refers>;

// A new token record: friendly, identifier, define and printable names derived from name.
token* create_token(std::uint32_t id, const std::string& name, bool nullable, bool real);

// Numbers of tokens created by name without a number holder (readers always pass one).
extern std::uint32_t process_token_counter;

// Offsets of the six standard tokens from the table's base.
constexpr std::uint32_t standard_unknown = 0, standard_error = 1, standard_eos = 2,
                        standard_any = 3, standard_null = 4, standard_start = 5,
                        standard_token_count = 6;

struct token_table {
  token_table() = default;
  explicit token_table(std::uint32_t first) { init(first); }

  // Drops every token, creates the six standard tokens numbered base .. base + 5 (UNKNOWN,
  // ERROR, EOS, ANY, NULL, START; base is 0, or 256 under -c) and sets next_id to base + 6.
  void init(std::uint32_t base);
  // Appends the six standard tokens, numbered base .. base + 5 in that order, behind the
  // tokens already there; sets base and next_id = base + 6.
  void add_standard_tokens(std::uint32_t base);
  // The first real token named exactly name, in creation order; null if none. The standard
  // tokens are never found by name.
  token* find(const std::string& name) const;
  // find(name), or a new real token appended to tokens, numbered from *holder (advanced by 1)
  // or, without a holder, from process_token_counter.
  token* find_or_create(const std::string& name, std::uint32_t* holder = nullptr);
  // Gives every token a define name of its own: walking the tokens in creation order, a token
  // whose define name an earlier token already has gets "_" and its number appended (and "_"
  // more while that is taken too). Generated sources define each name once, so a grammar token
  // such as ANY or a quoted "NULL", or a+b beside a_PLUS_b, no longer redefines another's.
  // Tokens whose names differ are left as they are.
  void make_define_names_unique();

  std::uint32_t base = 0;
  std::uint32_t next_id = 0;                    // number of the next token created by name
  list<token, ownership::owns_items> tokens;    // all tokens, in creation order

 private:
  // find's index: the first real token of each name among the first indexed_ tokens; brought
  // up to date with the list on each lookup (rebuilt when the list got shorter).
  mutable std::unordered_map<std::string, token*> by_name_;
  mutable std::size_t indexed_ = 0;

 public:
  // The standard tokens, in this order; null before init.
  token* unknown = nullptr;
  token* error = nullptr;
  token* eos = nullptr;
  token* null = nullptr;
  token* start = nullptr;
  token* any = nullptr;
  token* goal = nullptr;  // set by the analysis; null until then or when there is none
  // The terminal that a kelp_error block names: shifted on a syntax error to recover, never
  // scanned from input. Null without the block.
  token* recover = nullptr;
};

struct production_table {
  // The first production with the same token ids in the same order, left-hand side
  // included (so the same symbol count); null if none.
  production* find_duplicate(const production& p) const;
  // Adds p unless it duplicates an existing production. Added: p is numbered next_id,
  // appended (the table takes it, p becomes null) and the result is null. Duplicate: p is
  // left untouched with the caller and the existing production is returned, so that each
  // reader reports it its own way.
  [[nodiscard]] production* add(std::unique_ptr<production>& p);

  std::uint32_t next_id = 1;                          // number of the next production added
  list<production, ownership::owns_items> productions;  // in the order added; ids rise

 private:
  // find_duplicate's index: the first production of each token-id sequence among the first
  // indexed_ productions, kept up to date as find's index is.
  mutable std::unordered_map<std::string, production*> by_ids_;
  mutable std::size_t indexed_ = 0;
};

// A named code block: an include tag word and its code.
struct code_block {
  std::string tag;
  std::string code;  // trimmed with trim_code_segment
};
using code_block_list = list<code_block, ownership::owns_items>;

// A code segment as a block keeps it: a leading "{\n" is removed and then a trailing "\n}";
// a text that does not begin with "{\n" is kept whole. "{\n}" gives an empty text.
std::string trim_code_segment(const std::string& segment);
// Appends the block {tag, trim_code_segment(segment)} to blocks and returns it.
code_block* add_code_block(code_block_list& blocks, const std::string& tag,
                           const std::string& segment);

// A production on one line: the left-hand side's printable name, " ::=", then a blank and
// the printable name of each right-hand token ("expr ::= expr + term"; "expr ::=" when the
// right-hand side is empty).
std::string production_text(const production& p);

// The token lists of a token table: every token by id, and the real terminals (the tokens that
// can occur in input) by name. The automaton's own lists, and the lexer test mode's.
void build_token_lists(const token_table& tokens, token_refs& all_tokens, token_refs& input_tokens);
// The tokens listing (-t): "Tokens", a line per token in table order, an empty line.
void print_token_listing(const token_table& tokens);
std::string token_listing_line(const token& t);

// Where a grammar came from: the names its outputs and data files take, set by the compile
// driver from the grammar file name.
struct grammar_source {
  std::string directory;       // "" with the legacy reader
  std::string data_directory;  // where the joos data files go
  std::string base_name;       // file name without directory and extension
  std::string source_name;     // the file name as given, "<none>" with the legacy reader
  const std::string* text = nullptr;  // the grammar's text (default reader); the reader's
};
