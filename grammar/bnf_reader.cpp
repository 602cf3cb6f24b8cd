// The default grammar reader: the parser set-up, the value stack and the semantic actions of
// the grammar-file grammar, by production number (see grammar/bnf.bnf):
//   1 goal ::= grammar              20 RHS ::= RHS regex_token
//   2, 3 grammar                    21 LHS ::= plain_token
//   4 statement ::= production EOL  22, 23 regex_token ::= token | regex
//   5 statement ::= production eol code
//   6 statement ::= include_tag eol code
//   7 statement ::= eol             24 plain_token ::= token
//   8, 9 production                 25 to 28 token ::= word | quoted_text | escaped_word | hex_character
//   10 LHEX ::= LHS                 29 include_tag ::= word
//   11 LHEX ::= NULL                30, 31 EOL ::= eol | EOS
//   12 to 15 prodop ::= ::= | = | \| | ||=
//   16 to 18 RHEX: an alternative   32 to 38 the lexical symbols code, regex, hex_character,
//   19 RHS ::= regex_token                   escaped_word, quoted_text, word, eol
#include "grammar/bnf_reader.h"

#include "grammar/bnf_tables.h"
#include "runtime/char_names.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// A character that is no hexadecimal digit yields 0, just as '0' does, so the caller cannot tell
// the two apart.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The column (from 1) of a scanned symbol on its line; 0 when it is not known.
std::uint32_t column_of(const token_info* at) {
  if (!at || !at->text || at->start < 0 || static_cast<std::size_t>(at->start) > at->text->size()) return 0;
  // The search starts one byte before the symbol, so a symbol that is itself a line feed is not
  // taken for the start of its own line. With "ab\ncd" and start 4, the line feed is found at 2,
  // the line begins at 3 and the column is 2. At start 0 there is no byte before, so the next line
  // forces the line begin to 0 whatever was found.
  const std::size_t line_feed = at->text->rfind('\n', at->start == 0 ? 0 : static_cast<std::size_t>(at->start) - 1);
  const std::size_t line_begin = (line_feed == std::string::npos || at->start == 0) ? 0 : line_feed + 1;
  return static_cast<std::uint32_t>(static_cast<std::size_t>(at->start) - line_begin + 1);
}

}  // namespace

// Only this constructor hands over the prebuilt lexer index, because that index belongs to the
// built-in tables; a reader on other tables goes without it.
bnf_reader::bnf_reader(const bnf_reader_options& options) : bnf_reader(options, bnf_builtin_tables()) {
  parser_.use_lexer_index(&bnf_builtin_lexer_index());
}

// The semantic callback captures this, so the reader must stay at one address while its parser
// lives; the deleted copy operations keep to that.
bnf_reader::bnf_reader(const bnf_reader_options& options, const parser_tables& tables)
    : options_(options),
      parser_(
          kout(),
          [this](int red, int argc, const std::string* argv, token_info* const* argt, std::string& error) {
            return bnf_semantics(red, argc, argv, argt, error);
          },
          nullptr, &tables) {
  parser_.whitespace_option(ws_skip_eol);
  parser_.transitions_option(options.transitions);
  parser_.parse_tree_option(options.parse_tree);
  parser_.lex_debug_option(options.lex_debug);
  parser_.Gflag = options.debug_level;
  tokens_.init(options.c_option ? 256 : 0);
}

int bnf_reader::read(std::istream& in) {
  parser_.set_input_stream(in);
  const int result = parser_.parse();
  if (result != 0 && !options_.quiet) {
    print("\n");
    print_text(parser_.error);
    print("\n\n");
  }
  // A failed parse can stop with symbols or unadded productions still on the stack; they are
  // released here. Tokens, added productions, code blocks and the current left-hand side stay as
  // the parse left them.
  values_.clear();
  return result;
}

// ---- value stack

void bnf_reader::push_symbol(const std::string& text, const token_info* position, bool regex, bool literal) {
  value v;
  v.kind = symbol_value;
  v.text = text;
  // The value keeps its own copy of the position, so it does not depend on the parser's token_info
  // after the reduction.
  if (position) v.position = std::make_shared<token_info>(*position);
  v.regex = regex;
  v.literal = literal;
  values_.push_back(std::move(v));
}

// Depth 0 is the top value. A stack too short for the depth gives false, so callers need no
// separate check for emptiness.
bool bnf_reader::top_is(int kind, std::size_t depth) const {
  return values_.size() > depth && values_[values_.size() - 1 - depth].kind == kind;
}

// The stack must not be empty; callers test top_is first.
bnf_reader::value bnf_reader::pop() {
  value v = std::move(values_.back());
  values_.pop_back();
  return v;
}

// ---- helpers

namespace {

// A token's origin as the scanner recorded it; the display lines are made on request. The
// rest of the line has been read when it is recorded, so the lines are those of that moment.
struct scanned_origin final : token_origin {
  explicit scanned_origin(const token_info& where) : at(where) {}
  std::string line() const override { return at.token_line(); }
  std::string mark() const override { return at.token_mark(); }
  token_info at;
};

}  // namespace

token* bnf_reader::token_for(const std::string& text, const std::shared_ptr<token_info>& position, bool has_code,
                             int code) {
  std::uint32_t holder = 0;
  // number points at the table's running counter unless a character code is to be the number; then
  // it points at the local holder and the counter is not involved. Under -c the name "+" gets 43
  // this way.
  std::uint32_t* number = &tokens_.next_id;
  if (options_.c_option && (has_code || text.size() == 1)) {
    // The cast to unsigned char keeps bytes above 127 positive: 0xE9 becomes 233 and not a huge
    // sign-extended number.
    holder = has_code ? static_cast<std::uint32_t>(code) : static_cast<unsigned char>(text[0]);
    // Character 0 keeps a number of its own, as without -c: 0 is the lexer's "no match".
    if (holder != 0) number = &holder;
  }
  token* t = tokens_.find_or_create(text, number);
  // The first use that has a position fixes the origin; later uses leave it alone. A token first
  // met without a position, such as one made from a "||=" character, can still get its origin from
  // a later symbol.
  if (!t->origin && position) {
    parser_.read_ahead();  // the rest of the symbol's line, for the display
    t->origin = std::make_shared<const scanned_origin>(*position);
  }
  return t;
}

std::string bnf_reader::error_display(const token_info* position) {
  parser_.read_ahead();
  return position ? position->token_error() : parser_.tin.token_error();
}

int bnf_reader::fail(std::string& error, const std::string& message, const token_info* position, int code) {
  // The parser's text is read ahead inside error_display, so the displayed line is complete. The
  // code is handed back so that a reduction can report and return in one statement.
  error = message + error_display(position);
  return code;
}

bool bnf_reader::add_production(std::unique_ptr<production>& p, std::string& error) {
  // The table takes p over only when it returns null. On a duplicate p still owns the new
  // production, which the report below reads before p is reset.
  const production* existing = productions_.add(p);
  if (!existing) return true;
  error = "ERROR: Duplicate production:\n";
  error += strf("    line %4d:  original: %s\n", static_cast<int>(existing->line), production_text(*existing).c_str());
  error += strf("    line %4d: duplicate: %s", static_cast<int>(p->line), production_text(*p).c_str());
  p.reset();
  return false;
}

// Statement end (4, 5): the productions of the statement's alternatives, deepest first.
int bnf_reader::add_statement(std::string& error, int duplicate_code, const std::string* code) {
  ++statements_;
  // The run of production values on top of the stack belongs to this statement. A "||="
  // alternative leaves none there, since build_alternative has already added its productions.
  std::size_t first = values_.size();
  while (first > 0 && values_[first - 1].kind == production_value) --first;
  std::vector<std::unique_ptr<production>> made;
  for (std::size_t i = first; i < values_.size(); ++i) made.push_back(std::move(values_[i].made));
  values_.resize(first);
  for (std::size_t i = 0; i < made.size(); ++i) {
    // Code belongs to the last alternative alone: for "a ::= b | c" followed by code, only a ::= c
    // receives it.
    if (code && i + 1 == made.size()) made[i]->code = *code;
    // The first duplicate ends the loop: alternatives before it stay in the table, those after it
    // are dropped with made.
    if (!add_production(made[i], error)) return duplicate_code;
  }
  return 0;
}

// Alternatives (16, 17, 18): the symbols on the stack, with the operator and the left-hand
// side below them when this is a statement's first alternative.
int bnf_reader::build_alternative(std::string& error) {
  // For "list ::= a b | c" the stack first holds list, operator, a, b; all four are replaced by
  // one production value. The second alternative then finds that production, operator, c: below
  // the operator is no symbol, so the left-hand side comes from lhs_text_.
  std::size_t first = values_.size();
  while (first > 0 && values_[first - 1].kind == symbol_value) --first;
  std::vector<value> symbols;
  for (std::size_t i = first; i < values_.size(); ++i) symbols.push_back(std::move(values_[i]));
  values_.resize(first);
  const token_info* first_symbol = !symbols.empty() ? symbols[0].position.get() : nullptr;
  std::uint32_t line = first_symbol ? static_cast<std::uint32_t>(first_symbol->line_start) : 0;
  std::uint32_t column = column_of(first_symbol);

  int op = 0;
  token* lhs = nullptr;
  value o, l;
  const value* written_op = nullptr;
  const value* written_lhs = nullptr;
  if (top_is(operator_value)) {
    o = pop();
    written_op = &o;
    op = o.op;
    if (o.position) {
      line = static_cast<std::uint32_t>(o.position->line_start);
      column = column_of(o.position.get());
    }
    if (top_is(symbol_value)) {
      l = pop();
      written_lhs = &l;
      // The production is placed at its left-hand side only when that stands on the operator's
      // line. A left-hand side inherited from an earlier line leaves the column at the operator.
      if (l.position && o.position && l.position->line_start == o.position->line_start) column = column_of(l.position.get());
      lhs = token_for(l.text, l.position, l.has_code, l.code);
    }
  }
  if (!lhs) lhs = token_for(lhs_text_, nullptr, false, 0);

  if (op == 1) {
    // Each byte of each symbol becomes a production of its own: the symbols "01" and "2" give
    // three. They go straight into the table, so a character written twice fails here as a
    // duplicate and not at the statement's end.
    for (const value& s : symbols)
      for (const char ch : s.text) {
        auto p = std::make_unique<production>();
        p->tokens.append(lhs);
        p->tokens.append(token_for(std::string(1, ch), nullptr, false, 0));
        p->line = line;
        p->column = column;
        // The raw pointer is taken first because add_production moves p into the table, and the
        // places still need the production afterwards.
        const production* made = p.get();
        if (!add_production(p, error)) return duplicate_character_production;
        note_alternative(made, symbols, written_lhs, written_op, true);
      }
    return 0;
  }
  if (op != 0 && op != 2) throw_exception("unknown bnf_prodop");

  auto p = std::make_unique<production>();
  p->tokens.append(lhs);
  p->line = line;
  p->column = column;
  for (const value& s : symbols) {
    // Only an unquoted NULL or EOS is special; quoted or escaped, the same letters name an
    // ordinary token.
    if (!s.literal && s.text == "NULL") {
      p->tokens.append(tokens_.null);
      ++p->nulls;
      continue;
    }
    if (!s.literal && s.text == "EOS") {
      p->tokens.append(tokens_.eos);
      continue;
    }
    token* t = token_for(s.text, s.position, s.has_code, s.code);
    t->regex = s.regex ? 1 : 0;
    if (s.regex) {
      // A regex that is the whole alternative is named after its left-hand side: number ::=
      // /[0-9]+/ shows as "/number/", and its identifier is built from the token's id. Among other
      // symbols it takes the plain left-hand name and keeps its identifier. define_name is derived
      // from ident, so ident must be set before it.
      if (symbols.size() == 1) {
        t->friendly_name = "/" + lhs->name + "/";
        t->printable_friendly_name = escape_string(t->friendly_name);
        t->ident = ident_of(strf("_RX_%u", static_cast<unsigned>(t->id)));
        t->define_name = "TOK_" + t->ident;
      } else {
        t->friendly_name = lhs->name;
        t->printable_friendly_name = t->printable_name;
      }
    }
    p->tokens.append(t);
  }
  // This must come before p is moved into the value; the recorded pointer stays valid because the
  // move does not relocate the production.
  note_alternative(p.get(), symbols, written_lhs, written_op, false);
  value v;
  v.kind = production_value;
  v.made = std::move(p);
  values_.push_back(std::move(v));
  return 0;
}

void bnf_reader::note_alternative(const production* made, const std::vector<value>& symbols, const value* lhs,
                                  const value* op, bool characters) {
  if (!options_.places) return;
  const auto offset = [](const value* v) { return v && v->position ? v->position->start : -1; };
  reader_places::alternative a;
  a.made = made;
  // Alternatives are reduced before their statement ends, and statements_ counts only ended ones,
  // hence the 1 added.
  a.statement = statements_ + 1;
  a.lhs = lhs && !lhs->inherited ? offset(lhs) : -1;
  a.op = offset(op);
  a.characters = characters;
  if (!characters)
    for (const value& s : symbols) {
      reader_places::symbol place;
      place.offset = offset(&s);
      // has_code is tested first because a hexadecimal character is also pushed with regex set.
      place.form = s.has_code  ? reader_places::hex_character
                   : s.regex   ? reader_places::regex
                   : s.literal ? reader_places::literal
                               : reader_places::word;
      a.rhs.push_back(place);
    }
  options_.places->alternatives.push_back(std::move(a));
}

// ---- the semantic function

int bnf_reader::bnf_semantics(int red, int argc, const std::string* argv, token_info* const* argt,
                              std::string& error) {
  (void)argc;
  // Both arrays are read before the switch, so they need a first entry for every reduction, even
  // the empty one (11). The position itself may be null.
  const std::string& text = argv[0];
  const token_info* position = argt[0];
  switch (red) {
    // Nothing to do here: the lexical reductions 32 to 37 have already pushed the values, and
    // these rules only pass them on or group them.
    case 1: case 2: case 3: case 7: case 8: case 9: case 19: case 20:
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 38:
      return 0;
    case 4:
      return add_statement(error, duplicate_production, nullptr);
    case 5: {
      // Without a code value on top the statement is still added, and a duplicate is still
      // reported with the code of this rule.
      if (!top_is(code_value)) return add_statement(error, duplicate_production_with_code, nullptr);
      const value code = pop();
      return add_statement(error, duplicate_production_with_code, &code.text);
    }
    case 6:
      // The code was read last, so it lies above its tag. Reduction 32 recorded the segment with
      // an empty tag, which is filled in here.
      if (top_is(code_value) && top_is(symbol_value, 1)) {
        const value code = pop();
        const value tag = pop();
        if (options_.places && !options_.places->code.empty()) options_.places->code.back().tag = tag.text;
        add_code_block(code_blocks_, tag.text, code.text);
      }
      return 0;
    case 10:
      // The symbol is only copied, not popped: build_alternative expects it below the operator.
      // The copy serves later "|" alternatives and statements without a left-hand side.
      if (top_is(symbol_value)) {
        lhs_text_ = values_.back().text;
        lhs_position_ = values_.back().position;
      }
      return 0;
    case 11:
      // A statement that starts with its operator continues the previous left-hand side; before
      // any statement has set one, that is an error.
      if (lhs_text_.empty()) return fail(error, "ERROR: missing LHS\n\n", position, missing_lhs);
      push_symbol(lhs_text_, lhs_position_.get(), false, false);
      values_.back().inherited = true;
      return 0;
    case 12: case 13: case 14: case 15: {
      value v;
      v.kind = operator_value;
      v.op = red == 15 ? 1 : 2;
      if (position) v.position = std::make_shared<token_info>(*position);
      values_.push_back(std::move(v));
      return 0;
    }
    case 16: case 17: case 18:
      return build_alternative(error);
    case 21:
      if (top_is(symbol_value)) {
        const value& v = values_.back();
        if (!v.literal && v.text == "NULL")
          return fail(error, "LHS cannot be NULL (try using \"NULL\")\n\n", v.position.get(), null_lhs);
        if (!v.literal && v.text == "EOS")
          return fail(error, "LHS cannot be the end of string token EOS (try using \"EOS\")\n\n", v.position.get(),
                      eos_lhs_or_blank_escaped_word);
        token* t = token_for(v.text, v.position, v.has_code, v.code);
        // Only the first left-hand side the reader meets becomes the goal; the flag is never set
        // again.
        if (first_production_) {
          t->goal = 1;
          first_production_ = false;
        }
      }
      return 0;
    case 32: {
      if (options_.places && position) options_.places->code.push_back({position->start, position->end, ""});
      value v;
      v.kind = code_value;
      v.text = text;
      values_.push_back(std::move(v));
      return 0;
    }
    case 33:
      push_symbol(text, position, true, false);
      return 0;
    case 34:
      push_symbol("/" + text + "/", position, true, false);
      values_.back().has_code = true;
      // With the text \x41 the digits are at 2 and 3, giving 4 * 16 + 1 = 65. Shorter text gives
      // 0, which token_for does not use as a number.
      values_.back().code = text.size() >= 4 ? hex_value(text[2]) * 16 + hex_value(text[3]) : 0;
      return 0;
    case 35: {
      const std::string word = text.empty() ? text : text.substr(1);
      if (word.empty()) {
        const_cast<std::string&>(text) = "error:blank_escaped_word";
        return fail(error, "ERROR: escaped word cannot be blank\n\n", position, eos_lhs_or_blank_escaped_word);
      }
      push_symbol(word, position, false, true);
      return 0;
    }
    case 36: {
      std::string quoted;
      // The loop leaves out the two enclosing quotes. A backslash is dropped and the next
      // character kept as it is, so 'a\'b' gives a'b and \n gives the letter n. A backslash right
      // before the closing quote has nothing to escape and is kept.
      for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size()) ++i;
        quoted += text[i];
      }
      if (quoted.empty()) {
        const_cast<std::string&>(text) = "error:blank_quoted_text";
        return fail(error, "ERROR: quoted text cannot be blank\n\n", position, blank_quoted_text);
      }
      push_symbol(quoted, position, false, true);
      return 0;
    }
    case 37:
      push_symbol(text, position, false, false);
      return 0;
    default:
      throw_exception("Unhanded or unknown reduction = %d\n", red);
  }
}
