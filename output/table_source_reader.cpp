// The reader works on the whole file in memory, one byte at a time with a one-byte lookahead
// for comment starts, so a generated file of several megabytes loads in one pass. A count must
// come before its array (every count is -1 until read); arrays grow as their elements are
// read, so a hostile count cannot make the reader allocate more than the file holds.
#include "output/table_source_reader.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

#include "output/joos_reader.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

bool is_digit(int c) { return c >= 0 && std::isdigit(static_cast<unsigned char>(c)); }
bool is_alpha(int c) { return c >= 0 && (std::isalpha(static_cast<unsigned char>(c)) || c == '_'); }
bool is_alnum(int c) { return is_digit(c) || is_alpha(c); }
int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct count_field {
  const char* name;
  int parser_tables::*member;
};
const count_field count_fields[] = {
    {"max_tokens", &parser_tables::max_tokens},
    {"longest_token_name", &parser_tables::longest_token_name},
    {"max_standard_tokens", &parser_tables::max_standard_tokens},
    {"longest_standard_token_name", &parser_tables::longest_standard_token_name},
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

struct int_array_field {
  const char* name;
  const int* parser_tables::*array;
  bool parser_tables::*own;
};
const int_array_field int_array_fields[] = {
    {"transition_tokens", &parser_tables::transition_tokens, &parser_tables::own_transition_tokens},
    {"transition_actions", &parser_tables::transition_actions, &parser_tables::own_transition_actions},
    {"transition_state_index", &parser_tables::transition_state_index, &parser_tables::own_transition_state_index},
    {"regex_lex_state_action", &parser_tables::regex_lex_state_action, &parser_tables::own_regex_lex_state_action},
    {"regex_lex_state_match", &parser_tables::regex_lex_state_match, &parser_tables::own_regex_lex_state_match},
    {"context_lex_state", &parser_tables::context_lex_state, &parser_tables::own_context_lex_state},
};

long long int_array_count(const parser_tables& t, const std::string& name) {
  if (name == "transition_tokens") return t.max_transition_tokens;
  if (name == "transition_actions") return t.max_transition_actions;
  if (name == "transition_state_index") return t.max_transition_state_index;
  if (name == "regex_lex_state_match") return t.regex_lex_max_states;
  if (name == "context_lex_state") return t.context_lex_max_states;
  // regex_lex_state_action: rows of regex_lex_max_actions, unknown while either count is.
  if (t.regex_lex_max_actions < 0 || t.regex_lex_max_states < 0) return -1;
  return static_cast<long long>(t.regex_lex_max_actions) * t.regex_lex_max_states;
}

}  // namespace

// ---- tokeniser

void table_source_reader::start(std::string text) {
  data_ = std::move(text);
  pos_ = 0;
  line_ = 1;
  column_ = 1;
  c_ = -1;
  get_char();
}

int table_source_reader::get_char() {
  // line and column are those of the current character.
  if (c_ == '\n') {
    ++line_;
    column_ = 1;
  } else if (pos_ > 0) {
    ++column_;
  }
  if (pos_ >= data_.size()) {
    c_ = -1;
    return c_;
  }
  c_ = static_cast<unsigned char>(data_[pos_++]);
  if (debug_level > 9) {
    if ((c_ >= 32 && c_ <= 126) || c_ == '\n')
      print_text(std::string(1, static_cast<char>(c_)));
    else
      print("[\\x%02X] ", static_cast<unsigned>(c_));
  }
  return c_;
}

int table_source_reader::peek() const {
  return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1;
}

int table_source_reader::read_source_token() {
  text_.clear();
  for (;;) {
    const int c = c_;
    // A carriage return counts as a blank, so that a generated file with CR LF line ends (as
    // a text-mode read on Windows would see it: plain line feeds) loads as well.
    if (c == ' ' || c == '\t' || c == '\r') {
      get_char();
      if (!text_.empty()) return code_ = source_other;
      continue;
    }
    const bool comment = c == '/' && (peek() == '/' || peek() == '*');
    const bool starts_token = c == -1 || comment || c == '\n' || c == '#' || c == ',' || c == '=' ||
                              c == '{' || c == '}' || c == '"' || c == '\'' || c == '+' || c == '-' ||
                              is_alnum(c);
    if (!text_.empty() && starts_token) return code_ = source_other;
    if (c == -1) return code_ = source_end;
    if (comment) {
      get_char();
      if (c_ == '/') {
        while (c_ != -1 && c_ != '\n') get_char();
      } else {
        get_char();
        for (;;) {
          if (c_ == -1) break;
          if (c_ == '*' && peek() == '/') {
            get_char();
            get_char();
            break;
          }
          get_char();
        }
      }
      continue;
    }
    if (c == '\n' || c == '#' || c == ',' || c == '=' || c == '{' || c == '}') {
      text_ = static_cast<char>(c);
      get_char();
      return code_ = c;
    }
    if (c == '"') {
      get_char();
      while (c_ != -1 && c_ != '"') {
        if (c_ != '\\') {
          text_ += static_cast<char>(c_);
          get_char();
          continue;
        }
        get_char();
        if (c_ == -1) break;
        switch (c_) {
          case '0': text_ += '\0'; get_char(); break;
          case 'n': text_ += '\n'; get_char(); break;
          case 'r': text_ += '\r'; get_char(); break;
          case 't': text_ += '\t'; get_char(); break;
          case 'x': {
            get_char();
            int value = 0, digits = 0;
            while (digits < 2 && hex_value(c_) >= 0) {
              value = value * 16 + hex_value(c_);
              ++digits;
              get_char();
            }
            text_ += digits ? static_cast<char>(value) : 'x';
            break;
          }
          default: text_ += static_cast<char>(c_); get_char(); break;
        }
      }
      if (c_ == '"') get_char();
      return code_ = source_string;
    }
    if (c == '\'') {
      // A character literal of the template or of semantic code (above all '"') is one token,
      // so that its quote does not open a string that would swallow the tables after it. It
      // ends at its closing quote or, unclosed, before the line feed.
      text_ += '\'';
      get_char();
      while (c_ != -1 && c_ != '\n' && c_ != '\'') {
        if (c_ == '\\') {
          text_ += '\\';
          get_char();
          if (c_ == -1 || c_ == '\n') break;
        }
        text_ += static_cast<char>(c_);
        get_char();
      }
      if (c_ == '\'') {
        text_ += '\'';
        get_char();
      }
      return code_ = source_other;
    }
    if (is_digit(c) || c == '+' || c == '-') {
      text_ += static_cast<char>(c);
      get_char();
      while (is_digit(c_)) {
        text_ += static_cast<char>(c_);
        get_char();
      }
      return code_ = is_digit(static_cast<unsigned char>(text_.back())) ? source_number : source_sign;
    }
    if (is_alpha(c)) {
      while (is_alnum(c_)) {
        text_ += static_cast<char>(c_);
        get_char();
      }
      return code_ = source_ident;
    }
    text_ += static_cast<char>(c);
    get_char();
  }
}

int table_source_reader::next_skip_lf() {
  int code;
  do code = read_source_token();
  while (code == '\n');
  return code;
}

int table_source_reader::number_value(const std::string& text) const {
  long long value = 0;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  for (; i < text.size(); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (text[0] == '-') value = -value;
  if (value > INT_MAX || value < INT_MIN) throw_exception("line %d: number %s is out of range", line_, text.c_str());
  return static_cast<int>(value);
}

bool table_source_reader::value_of_current(int& value) const {
  if (code_ == source_number) {
    value = number_value(text_);
    return true;
  }
  const auto found = defines_.find(text_);
  if (found == defines_.end()) return false;
  value = found->second;
  return true;
}

// ---- declarations

void table_source_reader::get_define() {
  next_skip_lf();
  name_ = text_;
  if (name_ == "APP_NAME") {
    next_skip_lf();
    app_name_ = text_.substr(0, 31);
    return;
  }
  // A define without a value (include guards and the like) stands alone on its line.
  read_source_token();
  int value = 0;
  if (code_ == source_number) {
    value = number_value(text_);
  } else if (code_ != '\n' && code_ != source_end) {
    const auto found = defines_.find(text_);
    if (found == defines_.end())
      defines_[text_] = 0;
    else
      value = found->second;
    DEBUG_PRINTF("get_define: %s -> %s = %d\n", name_.c_str(), text_.c_str(), value);
  }
  defines_[name_] = value;
  DEBUG_PRINTF("get_define: %s = %d\n", name_.c_str(), value);
}

int table_source_reader::get_int_value() {
  next_skip_lf();
  int value = 0;
  if (!value_of_current(value))
    throw_exception("line %d: int %s found, but unrecognisable initialiser", line_, name_.c_str());
  DEBUG_PRINTF("get_int_value: %s = %d\n", name_.c_str(), value);
  return value;
}

// The size check and the "= {" of an array declaration; the "[]" is checked here unless the
// caller has read it already. example is the declaration the message suggests.
void table_source_reader::open_array(const char* decl, long long n, bool bracket_read, const char* example) {
  const char* name = name_.c_str();
  if (n < 0)
    throw_exception("line %d: %s%s found, but size is unknown here, missing int max_%s = size before a definition.",
                    line_, decl, name, name);
  if (!bracket_read && (next_skip_lf() != source_other || text_ != "[]"))
    throw_exception("line %d: %s%s found, but it is not an a [] type, should be like: %s%s[] = { ...", line_, decl,
                    name, example, name);
  if (next_skip_lf() != '=') throw_exception("line %d: %s%s[] found, but missing initialiser '=' value", line_, decl, name);
  if (next_skip_lf() != '{')
    throw_exception("line %d: %s%s[] = found, but missing initialisers block '{' ", line_, decl, name);
}

std::vector<int> table_source_reader::get_int_array(long long n) {
  open_array("int ", n, true, "int ");
  const char* name = name_.c_str();
  DEBUG_PRINTF("get_int_array: int %s[%lld] = { ... \n", name, n);
  std::vector<int> values;
  next_skip_lf();
  if (n == 0 && code_ != '}') next_skip_lf();  // the single placeholder element of an empty array
  while (static_cast<long long>(values.size()) < n) {
    const int i = static_cast<int>(values.size());
    int value = 0;
    if (!value_of_current(value))
      throw_exception("line %d: int %s[%d] initialisation, expecting number or #defined token, but found undefined %s",
                      line_, name, i, text_.c_str());
    values.push_back(value);
    const std::string element = text_;
    next_skip_lf();
    if (code_ == '}') break;
    if (code_ != ',')
      throw_exception("line %d: int %s[%d] just initialised to %s (= %d), expecting ',', but found \"%s\"", line_, name,
                      i, element.c_str(), value, text_.c_str());
    next_skip_lf();
  }
  if (static_cast<long long>(values.size()) < n)
    throw_exception("line %d: int %s initialisation not enough values, expecting %lld, but only found %d", line_, name,
                    n, static_cast<int>(values.size()));
  if (code_ != '}') throw_exception("line %d: int %s initialisation too many values (expecting %lld values)", line_, name, n);
  return values;
}

std::vector<reduction> table_source_reader::get_reductions(long long n) {
  open_array("reduction ", n, false, "int ");
  const char* name = name_.c_str();
  DEBUG_PRINTF("get_reductions: reduction %s[%lld] = { ... \n", name, n);
  std::vector<reduction> values;
  next_skip_lf();
  while (static_cast<long long>(values.size()) < n) {
    const int i = static_cast<int>(values.size());
    reduction r{0, 0, 0};
    std::string sign;
    if (code_ == source_sign) {
      sign = text_;
      next_skip_lf();
    }
    if (!value_of_current(r.token))
      throw_exception("line %d: reduction %s[%d].token initialisation, expecting number or #defined token, but found undefined %s",
                      line_, name, i, text_.c_str());
    if (sign == "-") r.token = -r.token;
    const std::string token_text = sign + text_;
    next_skip_lf();
    if (code_ != ',')
      throw_exception("line %d: reduction %s[%d].token just initialised to %d, expecting ',', but found \"%s\"", line_,
                      name, i, r.token, text_.c_str());
    next_skip_lf();
    if (code_ != source_number)
      throw_exception("line %d: reduction %s[%d].states initialisation, expecting number, but found %s", line_, name, i,
                      text_.c_str());
    r.states = number_value(text_);
    next_skip_lf();
    if (code_ != ',')
      throw_exception("line %d: reduction %s[%d].states just initialised to %d, expecting ',', but found \"%s\"", line_,
                      name, i, r.states, text_.c_str());
    next_skip_lf();
    if (code_ != source_number)
      throw_exception("line %d: reduction %s[%d].terminals initialisation, expecting number, but found %s", line_, name,
                      i, text_.c_str());
    r.terminals = number_value(text_);
    values.push_back(r);
    next_skip_lf();
    if (code_ == '}') break;
    if (code_ != ',')
      throw_exception("line %d: reduction %s[%d] just initialised to {%s (= %d), %d, %d} expecting ',', but found \"%s\"",
                      line_, name, i, token_text.c_str(), r.token, r.states, r.terminals, text_.c_str());
    next_skip_lf();
  }
  if (code_ != '}') throw_exception("line %d: reduction %s[] initialisation too many values (expecting %lld values)", line_, name, n);
  if (static_cast<long long>(values.size()) < n)
    throw_exception("line %d: reduction %s[] initialisation not enough values, expecting %lld, but only found %d", line_,
                    name, n, static_cast<int>(values.size()));
  return values;
}

std::vector<std::string> table_source_reader::get_string_array(long long n) {
  open_array("char *", n, false, "char *");
  const char* name = name_.c_str();
  DEBUG_PRINTF("get_int_array: char *%s[%lld] = { ... \n", name, n);
  std::vector<std::string> values;
  next_skip_lf();
  while (static_cast<long long>(values.size()) < n) {
    const int i = static_cast<int>(values.size());
    if (code_ != source_string)
      throw_exception("line %d: char *%s[%d] initialisation, expecting string, but found %s", line_, name, i, text_.c_str());
    values.push_back(text_);
    next_skip_lf();
    if (code_ == '}') break;
    if (code_ != ',')
      throw_exception("line %d: char *%s[%d] just initialised to \"%s\", expecting ',', but found \"%s\"", line_, name, i,
                      values.back().c_str(), text_.c_str());
    next_skip_lf();
  }
  if (code_ != '}') throw_exception("line %d: int char *%s[] initialisation too many values (expecting %lld values)", line_, name, n);
  if (static_cast<long long>(values.size()) < n)
    throw_exception("line %d: int char *%s[] initialisation not enough values, expecting %lld, but only found %d", line_,
                    name, n, static_cast<int>(values.size()));
  return values;
}

std::vector<::token_text> table_source_reader::get_token_text(long long n) {
  open_array("token_text ", n, false, "token_text ");
  const char* name = name_.c_str();
  DEBUG_PRINTF("get_int_array: token_text %s[%lld] = { ... \n", name, n);
  std::vector<::token_text> values;
  parser_table_storage& storage = tables_.owned_storage();
  next_skip_lf();
  while (static_cast<long long>(values.size()) < n) {
    const int i = static_cast<int>(values.size());
    ::token_text entry{nullptr, 0};
    if (code_ == source_string)
      entry.text = storage.keep_text(text_);
    else if (!(code_ == source_ident && text_ == "NULL"))
      throw_exception("line %d: token_text %s[%d] initialisation, expecting string or NULL, but found %s", line_, name, i,
                      text_.c_str());
    const char* shown = entry.text ? entry.text : "(null)";
    next_skip_lf();
    if (code_ != ',')
      throw_exception("line %d: token_text %s[%d].text just initialised to \"%s\", expecting ',', but found \"%s\"", line_,
                      name, i, shown, text_.c_str());
    next_skip_lf();
    if (!value_of_current(entry.token))
      throw_exception("line %d: token_text %s[%d].token initialisation, expecting number or #defined token, but found undefined %s",
                      line_, name, i, text_.c_str());
    const std::string token_text = text_;
    values.push_back(entry);
    next_skip_lf();
    if (code_ == '}') break;
    if (code_ != ',')
      throw_exception("line %d: token_text %s[%d] just initialised to {\"%s\", %s (= %d)} expecting ',', but found \"%s\"",
                      line_, name, i, shown, token_text.c_str(), entry.token, text_.c_str());
    next_skip_lf();
  }
  if (code_ != '}')
    throw_exception("line %d: int token_text %s[] initialisation too many values (expecting %lld values)", line_, name, n);
  if (static_cast<long long>(values.size()) < n)
    throw_exception("line %d: int token_text %s[] initialisation not enough values, expecting %lld, but only found %d",
                    line_, name, n, static_cast<int>(values.size()));
  return values;
}

int table_source_reader::load_cpp(std::istream& in) {
  std::ostringstream whole;
  whole << in.rdbuf();
  return load_cpp_text(whole.str());
}

int table_source_reader::load_cpp_text(std::string text) {
  start(std::move(text));
  lengths_.clear();
  parser_tables& t = tables_;
  bool read_regex_tokens = false;
  read_source_token();
  while (code_ != source_end) {
    if (code_ == '\n') {
      read_source_token();
      continue;
    }
    if (code_ == '#') {
      next_skip_lf();
      if (text_ == "define") get_define();
    } else if (code_ == source_ident && text_ == "int") {
      next_skip_lf();
      name_ = text_;
      next_skip_lf();
      if (code_ == '=') {
        for (const count_field& f : count_fields)
          if (name_ == f.name) {
            t.*f.member = get_int_value();
            break;
          }
      } else if (code_ == source_other && text_ == "[]") {
        for (const int_array_field& f : int_array_fields)
          if (name_ == f.name) {
            std::vector<int> values = get_int_array(int_array_count(t, name_));
            lengths_[name_] = static_cast<long long>(values.size());
            t.*f.array = t.owned_storage().keep(std::move(values));
            t.*f.own = true;
            break;
          }
      }
    } else if (code_ == source_ident && text_ == "reduction") {
      next_skip_lf();
      name_ = text_;
      if (name_ == "reductions") {
        t.reductions = t.owned_storage().keep(get_reductions(t.max_reductions));
        lengths_[name_] = t.max_reductions;
        t.own_reductions = true;
      }
    } else if (code_ == source_ident && text_ == "char") {
      next_skip_lf();
      if (code_ == source_other && text_ == "*") {
        next_skip_lf();
        name_ = text_;
        if (name_ == "string_tokens") {
          t.string_tokens = t.owned_storage().keep_texts(get_string_array(t.max_string_tokens));
          lengths_[name_] = t.max_string_tokens;
          t.own_string_tokens = true;
        } else if (name_ == "regex_tokens") {
          t.regex_tokens = t.owned_storage().keep_texts(get_string_array(t.max_regex_tokens));
          lengths_[name_] = t.max_regex_tokens;
          t.own_regex_tokens = true;
          read_regex_tokens = true;
        } else if (name_ == "productions") {
          t.productions = t.owned_storage().keep_texts(get_string_array(t.max_productions));
          lengths_[name_] = t.max_productions;
          t.own_productions = true;
        }
      }
    } else if (code_ == source_ident && text_ == "token_text") {
      next_skip_lf();
      name_ = text_;
      if (name_ == "input_tokens") {
        t.input_tokens = t.owned_storage().keep(get_token_text(t.max_input_tokens));
        lengths_[name_] = t.max_input_tokens;
        t.own_input_tokens = true;
      }
    }
    read_source_token();
  }

  // A count redefined after its array would let the users of the set read past the array.
  for (const auto& read : lengths_) {
    long long count = int_array_count(t, read.first);
    if (read.first == "reductions") count = t.max_reductions;
    if (read.first == "string_tokens") count = t.max_string_tokens;
    if (read.first == "regex_tokens") count = t.max_regex_tokens;
    if (read.first == "productions") count = t.max_productions;
    if (read.first == "input_tokens") count = t.max_input_tokens;
    if (count != read.second)
      throw_exception("%s holds %lld values, but its count was changed to %lld after it", read.first.c_str(),
                      read.second, count);
  }

  // Files without regex_tokens (the classic template) show the string tokens.
  if (t.max_string_tokens > 0 && !read_regex_tokens && t.max_regex_tokens < 1 && t.string_tokens) {
    std::vector<std::string> copy;
    for (int i = 0; i < t.max_string_tokens; ++i) copy.emplace_back(t.string_tokens[i]);
    t.regex_tokens = t.owned_storage().keep_texts(copy);
    t.max_regex_tokens = t.max_string_tokens;
    t.own_regex_tokens = true;
  }

  const std::pair<const char*, int parser_tables::*> standard[] = {
      {"STANDARD_TOKEN_ERROR", &parser_tables::standard_token_error},
      {"STANDARD_TOKEN_GOAL", &parser_tables::standard_token_goal},
      {"STANDARD_TOKEN_EOS", &parser_tables::standard_token_eos},
      {"STANDARD_TOKEN_ANY", &parser_tables::standard_token_any},
  };
  for (const auto& s : standard) {
    const auto found = defines_.find(s.first);
    if (found == defines_.end()) throw_exception("#define %s number - not found", s.first);
    t.*s.second = found->second;
  }
  DEBUG_PRINTF("\ninterpreter source loaded OK\n");
  return 0;
}

// ---- checks and the entry by file type

void check_table_set(const parser_tables& t) {
  auto fail = [](const std::string& what) { throw_exception("interpreter tables: %s", what.c_str()); };
  auto need = [&](const void* array, const char* name) {
    if (!array) fail(strf("%s missing", name));
  };
  need(t.transition_tokens, "transition_tokens");
  need(t.transition_actions, "transition_actions");
  need(t.transition_state_index, "transition_state_index");
  need(t.reductions, "reductions");
  need(t.regex_lex_state_match, "regex_lex_state_match");
  if (t.regex_lex_max_states > 0) need(t.regex_lex_state_action, "regex_lex_state_action");
  if (t.max_transition_tokens != t.max_transition_actions)
    fail(strf("max_transition_tokens %d and max_transition_actions %d differ", t.max_transition_tokens, t.max_transition_actions));
  if (t.max_transition_state_index < 3) fail(strf("max_transition_state_index %d is below 3", t.max_transition_state_index));
  const int states = t.max_transition_state_index - 2;  // parser states 1..states
  int previous = 0;
  for (int s = 0; s < t.max_transition_state_index; ++s) {
    const int at = t.transition_state_index[s];
    if (at < previous || at > t.max_transition_tokens)
      fail(strf("transition_state_index[%d] = %d is out of order or range", s, at));
    previous = at;
  }
  if (t.transition_state_index[t.max_transition_state_index - 1] != t.max_transition_tokens)
    fail("transition_state_index does not end at max_transition_tokens");
  for (int i = 0; i < t.max_transition_tokens; ++i) {
    const int a = t.transition_actions[i];
    if (a > states || (a < 0 && -static_cast<long long>(a) >= t.max_reductions))
      fail(strf("transition_actions[%d] = %d is out of range", i, a));
  }
  for (int p = 0; p < t.max_reductions; ++p) {
    const reduction& r = t.reductions[p];
    if (r.states < 0 || r.terminals < 0 || r.terminals > r.states || r.terminals > t.max_reduction_terminals)
      fail(strf("reductions[%d] = {%d, %d, %d} is out of range", p, r.token, r.states, r.terminals));
  }
  if (t.regex_lex_max_states < 1) fail(strf("regex_lex_max_states %d is below 1", t.regex_lex_max_states));
  if (t.regex_lex_chars < 0 || t.regex_lex_chars > 256 || t.regex_lex_max_actions != t.regex_lex_chars + 2 ||
      t.regex_lex_SOL < 0 || t.regex_lex_SOL >= t.regex_lex_max_actions || t.regex_lex_EOL < 0 ||
      t.regex_lex_EOL >= t.regex_lex_max_actions)
    fail(strf("lexer columns %d, %d, %d, %d do not fit", t.regex_lex_max_actions, t.regex_lex_chars, t.regex_lex_SOL,
              t.regex_lex_EOL));
  const long long cells = static_cast<long long>(t.regex_lex_max_states) * t.regex_lex_max_actions;
  for (long long i = 0; i < cells; ++i)
    if (t.regex_lex_state_action[i] >= t.regex_lex_max_states)
      fail(strf("regex_lex_state_action[%lld] = %d is out of range", i, t.regex_lex_state_action[i]));
  if (t.context_lex_max_states > 0) need(t.context_lex_state, "context_lex_state");
  for (int i = 0; i < t.context_lex_max_states; ++i)
    if (t.context_lex_state[i] < 0 || t.context_lex_state[i] >= t.regex_lex_max_states)
      fail(strf("context_lex_state[%d] = %d is out of range", i, t.context_lex_state[i]));
  if (t.context_lex_contexts > 0 && t.context_lex_max_states != states + 1)
    fail(strf("context_lex_max_states %d does not match %d parser states", t.context_lex_max_states, states));
}

int load_table_set(const char* file_name, parser_tables& tables, std::string& app_name, joos_reader joos) {
  if (!file_name) throw_exception("interpreter filename is NULL");
  const std::string name = file_name;
  if (name.empty()) throw_exception("interpreter filename is blank");
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (extension == "java" || extension == "joos") {
    const int result = joos ? joos(name, tables, app_name) : load_joos_table_set(name, tables, app_name);
    if (result == 0) check_table_set(tables);
    return result;
  }
  std::ifstream in = infilestream(name, std::ios::in | std::ios::binary);
  if (!in.good()) throw_exception("interpreter source file: %s", fileerror().c_str());
  if (extension != "cpp") throw_exception("Unknown source file type \"%s\"", extension.c_str());
  table_source_reader reader(tables);
  const int result = reader.load_cpp(in);
  if (!reader.app_name().empty()) app_name = reader.app_name();
  check_table_set(tables);
  return result;
}
