// The section readers of the table source reader: define lines, counts and the initialised
// arrays of a generated C++ file, read through the tokeniser (table_source_tokeniser.cpp),
// and the entry that loads a table set by file type. A count must come before its array
// (every count is -1 until read); arrays grow as their elements are read, so a hostile count
// cannot make the reader allocate more than the file holds.
#include "output/table_source_reader.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "output/joos_reader.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// Turns the text of a generated C++ file into a filled parser_tables set. load_table_set picks a
// reader by extension; for C++ source, load_cpp_text walks the tokens in one pass, and defines,
// int constants and arrays each go to their own get_ method. Those methods share the current token
// (code_, text_), the declaration name in name_, and the defines_ map, so a define has to precede
// the elements that use it. The array getters supply an element reader to read_array, which checks
// the head, the number of elements and the end. After the pass, array lengths are compared with
// the final counts, the standard token numbers are taken from the defines, and load_table_set has
// the result checked.
struct count_field {
  const char* name;
  int parser_tables::*member;
};
// An int constant whose name is not listed here is passed over without an error, so a new count
// needs an entry before its value can reach the table set. The member pointer lets one loop in
// load_cpp_text store every count.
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
};
// Each name here also needs its count in int_array_count; a name without its own line there would
// get the size of regex_lex_state_action.
const int_array_field int_array_fields[] = {
    {"transition_tokens", &parser_tables::transition_tokens},
    {"transition_actions", &parser_tables::transition_actions},
    {"transition_state_index", &parser_tables::transition_state_index},
    {"regex_lex_state_action", &parser_tables::regex_lex_state_action},
    {"regex_lex_state_match", &parser_tables::regex_lex_state_match},
    {"context_lex_state", &parser_tables::context_lex_state},
};

// The number of values an int array must hold, or -1 while its count has not been read, which
// open_array turns into an error. It is asked twice: before the array is read, and again after the
// whole file to see whether the count has changed.
long long int_array_count(const parser_tables& t, const std::string& name) {
  if (name == "transition_tokens") return t.max_transition_tokens;
  if (name == "transition_actions") return t.max_transition_actions;
  if (name == "transition_state_index") return t.max_transition_state_index;
  if (name == "regex_lex_state_match") return t.regex_lex_max_states;
  if (name == "context_lex_state") return t.context_lex_max_states;
  // regex_lex_state_action: rows of regex_lex_max_actions, unknown while either count is.
  if (t.regex_lex_max_actions < 0 || t.regex_lex_max_states < 0) return -1;
  // The cast comes before the multiplication so that the product is formed in long long: 70000
  // actions by 70000 states is 4900000000, more than an int holds.
  return static_cast<long long>(t.regex_lex_max_actions) * t.regex_lex_max_states;
}

}  // namespace

// Converts sign and digits by hand and raises an error instead of wrapping. It expects a token
// already recognised as a number, since the characters are not checked again here.
int table_source_reader::number_value(const std::string& text) const {
  long long value = 0;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  for (; i < text.size(); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops before a long run of digits can overflow long long. The bound is one above INT_MAX so
    // that -2147483648 still gets through: its digits give 2147483648, which is not above the
    // bound, and negating gives INT_MIN. Without the minus the same digits fail the range check
    // below.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (text[0] == '-') value = -value;
  if (value > INT_MAX || value < INT_MIN) throw_exception("line %d: number %s is out of range", line_, text.c_str());
  return static_cast<int>(value);
}

// Leaves value untouched when it returns false, so that the caller can raise a message naming its
// own array and element. Names resolve through defines_ alone; an int constant read earlier is not
// found here.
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
  // The name must be copied now, because reading the value overwrites text_.
  name_ = text_;
  // APP_NAME has a text as its value, so it goes to app_name_ and gets no entry among the numeric
  // defines.
  if (name_ == "APP_NAME") {
    next_skip_lf();
    app_name_ = text_.substr(0, 31);
    return;
  }
  // A define without a value (include guards and the like) stands alone on its line.
  read_source_token();
  // Line feeds are not skipped for this token: one right after the name shows that the define has
  // no value, and it then counts as 0. Skipping it would take the first token of the next line as
  // the value.
  int value = 0;
  if (code_ == source_number) {
    value = number_value(text_);
  } else if (code_ != '\n' && code_ != source_end) {
    // A name as value is resolved at once: with A defined as 5, defining B as A stores 5, and a
    // later change of A does not reach B. An unknown name is itself entered as 0, so later uses of
    // it resolve instead of raising an error.
    const auto found = defines_.find(text_);
    if (found == defines_.end())
      defines_[text_] = 0;
    else
      value = found->second;
    DEBUG_PRINTF_IF(options_.debug_level > 0, "get_define: %s -> %s = %d\n", name_.c_str(), text_.c_str(), value);
  }
  // A repeated define replaces the earlier number; elements already read keep the old one.
  defines_[name_] = value;
  DEBUG_PRINTF_IF(options_.debug_level > 0, "get_define: %s = %d\n", name_.c_str(), value);
}

// Entered with "=" as the current token, and returns with the value as the current token, so that
// the main loop continues after it.
int table_source_reader::get_int_value() {
  next_skip_lf();
  int value = 0;
  if (!value_of_current(value))
    throw_exception("line %d: int %s found, but unrecognisable initialiser", line_, name_.c_str());
  DEBUG_PRINTF_IF(options_.debug_level > 0, "get_int_value: %s = %d\n", name_.c_str(), value);
  return value;
}

// The size check and the "= {" of an array declaration; the "[]" is checked here unless the
// caller has read it already. example is the declaration the message suggests.
void table_source_reader::open_array(const char* decl, long long n, bool bracket_read, const char* example) {
  const char* name = name_.c_str();
  // The size is tested before any further token is read. Zero passes, as an empty array is legal;
  // just a negative count means that the count is not known yet.
  if (n < 0)
    throw_exception("line %d: %s%s found, but size is unknown here, missing int max_%s = size before a definition.",
                    line_, decl, name, name);
  // The order of the two tests matters: next_skip_lf moves to the next token, and text_ is then
  // that token's text. When the caller has read the "[]", the short circuit keeps this line from
  // consuming the "=".
  if (!bracket_read && (next_skip_lf() != source_other || text_ != "[]"))
    throw_exception("line %d: %s%s found, but it is not an a [] type, should be like: %s%s[] = { ...", line_, decl,
                    name, example, name);
  if (next_skip_lf() != '=') throw_exception("line %d: %s%s[] found, but missing initialiser '=' value", line_, decl, name);
  if (next_skip_lf() != '{')
    throw_exception("line %d: %s%s[] = found, but missing initialisers block '{' ", line_, decl, name);
}

// The one array reader: the declaration's head, then the elements up to n, each read by
// read_element from its first token through the token after it (which must be "," or "}"),
// then the end checks. The loop stops short of n only at a "}", so at most one of "not
// enough" and "too many" can hold. The debug line and the end faults name the kind's reader.
template <class T, class Read>
std::vector<T> table_source_reader::read_array(const array_kind& kind, long long n, Read read_element) {
  open_array(kind.decl, n, kind.bracket_read, kind.example);
  const char* name = name_.c_str();
  if (options_.debug_level > 0) {
    set_debug_location(__FILE__, kind.reader, __LINE__);
    debug_line("%s%s%s[%lld] = { ... \n", kind.trace, kind.decl, name, n);
  }
  std::vector<T> values;
  next_skip_lf();
  // With n = 0 and "{ 0 }", the 0 is skipped here, the loop below does not run, and the end check
  // finds the "}". An array written as "{ }" passes as well, because the skip is left out when the
  // brace is already current.
  if (kind.placeholder && n == 0 && code_ != '}') next_skip_lf();  // the single element of an empty array
  // After an element the current token is "," or "}". With n = 3, "{1, 2}" breaks out after two
  // values and is reported as too few. With n = 1 the loop ends with the 2 as the current token,
  // which is reported as too many. A comma after the last value is accepted, because the step past
  // it lands on the "}".
  while (static_cast<long long>(values.size()) < n) {
    values.push_back(read_element(static_cast<int>(values.size())));
    if (code_ == '}') break;
    next_skip_lf();
  }
  // Built here because the kinds name themselves differently in the end messages: "int
  // transition_tokens" has no brackets, "reduction reductions[]" has them.
  const std::string subject = kind.end_decl + name_ + kind.end_brackets;
  if (static_cast<long long>(values.size()) < n)
    throw_exception_in(kind.reader, "line %d: %s initialisation not enough values, expecting %lld, but only found %d",
                       line_, subject.c_str(), n, static_cast<int>(values.size()));
  if (code_ != '}')
    throw_exception_in(kind.reader, "line %d: %s initialisation too many values (expecting %lld values)", line_,
                       subject.c_str(), n);
  return values;
}

// Elements may be numbers or define names, as in transition_tokens, and are stored as plain
// numbers. The caller must have read the "[]" already, since that token is how it tells an array
// from a count.
std::vector<int> table_source_reader::get_int_array(long long n) {
  const array_kind kind{"int ", "int ", true, true, "get_int_array: ", "int ", "", __PRETTY_FUNCTION__};
  const char* name = name_.c_str();
  return read_array<int>(kind, n, [&](int i) {
    int value = 0;
    if (!value_of_current(value))
      throw_exception("line %d: int %s[%d] initialisation, expecting number or #defined token, but found undefined %s",
                      line_, name, i, text_.c_str());
    // Kept for the message below, since the next token overwrites text_.
    const std::string element = text_;
    next_skip_lf();
    if (code_ != '}' && code_ != ',')
      throw_exception("line %d: int %s[%d] just initialised to %s (= %d), expecting ',', but found \"%s\"", line_, name,
                      i, element.c_str(), value, text_.c_str());
    return value;
  });
}

// Each record is three values in a flat list with no braces of its own, and n counts records: n =
// 2 expects six values. The token may be a define name, while states and terminals must be written
// as numbers.
std::vector<reduction> table_source_reader::get_reductions(long long n) {
  const array_kind kind{"reduction ", "int ", false, false, "get_reductions: ", "reduction ", "[]", __PRETTY_FUNCTION__};
  const char* name = name_.c_str();
  return read_array<reduction>(kind, n, [&](int i) {
    reduction r{0, 0, 0};
    std::string sign;
    // A sign arrives as its own token when it stands before a name, whereas "-12" is already a
    // single number token. For a define of 12 written with a minus before it, the sign is kept
    // here and the token becomes -12; a plus changes nothing.
    if (code_ == source_sign) {
      sign = text_;
      next_skip_lf();
    }
    if (!value_of_current(r.token))
      throw_exception("line %d: reduction %s[%d].token initialisation, expecting number or #defined token, but found undefined %s",
                      line_, name, i, text_.c_str());
    if (sign == "-") {
      // INT_MIN has no positive counterpart in int, so negating it would be undefined behaviour.
      if (r.token == INT_MIN)
        throw_exception("line %d: reduction %s[%d].token -%s is out of range", line_, name, i, text_.c_str());
      r.token = -r.token;
    }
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
    next_skip_lf();
    if (code_ != '}' && code_ != ',')
      throw_exception("line %d: reduction %s[%d] just initialised to {%s (= %d), %d, %d} expecting ',', but found \"%s\"",
                      line_, name, i, token_text.c_str(), r.token, r.states, r.terminals, text_.c_str());
    return r;
  });
}

// Returns owned strings; the caller passes them to the storage's keep_texts, which supplies the
// pointers for the table set.
std::vector<std::string> table_source_reader::get_string_array(long long n) {
  const array_kind kind{"char *", "char *", false, false, "get_int_array: ", "int char *", "[]", __PRETTY_FUNCTION__};
  const char* name = name_.c_str();
  return read_array<std::string>(kind, n, [&](int i) {
    if (code_ != source_string)
      throw_exception("line %d: char *%s[%d] initialisation, expecting string, but found %s", line_, name, i, text_.c_str());
    std::string value = text_;
    next_skip_lf();
    if (code_ != '}' && code_ != ',')
      throw_exception("line %d: char *%s[%d] just initialised to \"%s\", expecting ',', but found \"%s\"", line_, name, i,
                      value.c_str(), text_.c_str());
    return value;
  });
}

// The leading :: is needed because the class has a method called token_text that hides the struct.
// An entry holds just a pointer, so its text is put in the table set's storage while reading;
// text_ is overwritten by the next token. NULL is accepted as text and stays a null pointer.
std::vector<::token_text> table_source_reader::get_token_text(long long n) {
  const array_kind kind{"token_text ", "token_text ", false,       false,
                        "get_int_array: ", "int token_text ", "[]", __PRETTY_FUNCTION__};
  const char* name = name_.c_str();
  parser_table_storage& storage = tables_.owned_storage();
  return read_array<::token_text>(kind, n, [&](int i) {
    ::token_text entry{nullptr, 0};
    if (code_ == source_string)
      entry.text = storage.keep_text(text_);
    else if (!(code_ == source_ident && text_ == "NULL"))
      throw_exception("line %d: token_text %s[%d] initialisation, expecting string or NULL, but found %s", line_, name, i,
                      text_.c_str());
    // Stands in for a null text in the messages, because a null pointer must not be given to %s.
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
    next_skip_lf();
    if (code_ != '}' && code_ != ',')
      throw_exception("line %d: token_text %s[%d] just initialised to {\"%s\", %s (= %d)} expecting ',', but found \"%s\"",
                      line_, name, i, shown, token_text.c_str(), entry.token, text_.c_str());
    return entry;
  });
}

int table_source_reader::load_cpp(std::istream& in) {
  std::ostringstream whole;
  whole << in.rdbuf();
  return load_cpp_text(whole.str());
}

// Every branch leaves the last token it used as the current one, and the read at the bottom of the
// loop moves on. Declarations that match no branch are therefore passed over token by token.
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
      // The token after the name decides: "=" makes it a count, "[]" an array. Anything else, such
      // as a function's parenthesis, is ignored.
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
            // The length is taken before std::move empties the vector. It equals the count valid
            // at this moment, because read_array raises an error on any other number of elements.
            lengths_[name_] = static_cast<long long>(values.size());
            t.*f.array = t.owned_storage().keep(std::move(values));
            break;
          }
      }
    } else if (code_ == source_ident && text_ == "reduction") {
      next_skip_lf();
      name_ = text_;
      if (name_ == "reductions") {
        t.reductions = t.owned_storage().keep(get_reductions(t.max_reductions));
        lengths_[name_] = t.max_reductions;
      }
    } else if (code_ == source_ident && text_ == "char") {
      next_skip_lf();
      if (code_ == source_other && text_ == "*") {
        next_skip_lf();
        name_ = text_;
        if (name_ == "string_tokens") {
          t.string_tokens = t.owned_storage().keep_texts(get_string_array(t.max_string_tokens));
          lengths_[name_] = t.max_string_tokens;
        } else if (name_ == "regex_tokens") {
          t.regex_tokens = t.owned_storage().keep_texts(get_string_array(t.max_regex_tokens));
          lengths_[name_] = t.max_regex_tokens;
          read_regex_tokens = true;
        } else if (name_ == "productions") {
          t.productions = t.owned_storage().keep_texts(get_string_array(t.max_productions));
          lengths_[name_] = t.max_productions;
        }
      }
    } else if (code_ == source_ident && text_ == "token_text") {
      next_skip_lf();
      name_ = text_;
      if (name_ == "input_tokens") {
        t.input_tokens = t.owned_storage().keep(get_token_text(t.max_input_tokens));
        lengths_[name_] = t.max_input_tokens;
      }
    }
    read_source_token();
  }

  // A count redefined after its array would let the users of the set read past the array.
  for (const auto& read : lengths_) {
    // For the five names handled below, int_array_count falls through to the
    // regex_lex_state_action size, so each if must replace that result. As an example, reductions
    // read with a count of 10 and a later count of 20 ends in the error.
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
    // The count has to follow the copied array, or the set would still claim to have no regex
    // tokens.
    t.max_regex_tokens = t.max_string_tokens;
  }

  const std::pair<const char*, int parser_tables::*> standard[] = {
      {"STANDARD_TOKEN_ERROR", &parser_tables::standard_token_error},
      {"STANDARD_TOKEN_GOAL", &parser_tables::standard_token_goal},
      {"STANDARD_TOKEN_EOS", &parser_tables::standard_token_eos},
      {"STANDARD_TOKEN_ANY", &parser_tables::standard_token_any},
  };
  // These four numbers are required, and they must come from #define lines; an int constant of the
  // same name does not satisfy the lookup.
  for (const auto& s : standard) {
    const auto found = defines_.find(s.first);
    if (found == defines_.end()) throw_exception("#define %s number - not found", s.first);
    t.*s.second = found->second;
  }
  // only in the tables of a grammar with error recovery
  const auto recover = defines_.find("STANDARD_TOKEN_RECOVER");
  // Without this define the member keeps the value it had before the load.
  if (recover != defines_.end()) t.standard_token_recover = recover->second;
  DEBUG_PRINTF_IF(options_.debug_level > 0, "\ninterpreter source loaded OK\n");
  return 0;
}

// ---- the entry by file type

int load_table_set(const char* file_name, parser_tables& tables, std::string& app_name,
                   const table_source_options& options, joos_reader joos) {
  // Tested before the std::string is built, since constructing one from a null pointer is
  // undefined.
  if (!file_name) throw_exception("interpreter filename is NULL");
  const std::string name = file_name;
  if (name.empty()) throw_exception("interpreter filename is blank");
  // The extension is whatever follows the last dot, compared with case. A name without a dot gives
  // an empty extension and ends in the unknown type error, provided the file can be opened.
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (extension == "java" || extension == "joos") {
    const int result = joos ? joos(name, tables, app_name) : load_joos_table_set(name, tables, app_name, options.debug_level);
    // A result other than 0 goes straight back to the caller, without checking a set that may be
    // partly filled.
    if (result == 0) check_table_set(tables);
    return result;
  }
  // The file is opened before its type is judged, so a missing file with an unknown extension is
  // reported as a file error.
  std::ifstream in = infilestream(name, std::ios::in | std::ios::binary);
  if (!in.good()) throw_exception("interpreter source file: %s", fileerror().c_str());
  if (extension != "cpp") throw_exception("Unknown source file type \"%s\"", extension.c_str());
  table_source_reader reader(tables, options);
  // An error raised inside load_cpp skips the assignment of app_name below, so the handler repeats
  // it. If the fault comes before the APP_NAME line, the caller's text stays as it was.
  try {
    const int result = reader.load_cpp(in);
    if (!reader.app_name().empty()) app_name = reader.app_name();
    check_table_set(tables);
    return result;
  } catch (const app_exception&) {
    if (!reader.app_name().empty()) app_name = reader.app_name();  // the caller names the program
    throw;
  }
}
