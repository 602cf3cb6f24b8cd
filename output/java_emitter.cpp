// The java_ table commands: each writes its section as Java declarations.
// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/java_emitter.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "support/text.h"

namespace {

// Writes parser tables as Java source text, one section for each marker a template can name. A
// command name reaches run, which finds it in java_sections and calls the member function stored
// beside it with the output stream and the indent. A section prints its size constants from t_
// first and then its arrays, whose rows come mostly from the write_ helpers shared with the other
// table sections. Only the token declarations and the input token records are laid out here, using
// input_.tokens and t_.input_tokens. The sections pass nothing to one another, so a template may
// ask for them in any order.
const char* const M = "public static";  // the modifier of every declaration

}  // namespace

java_emitter::java_emitter(const table_section_input& input) : table_sections(input) {}

namespace {
using java_section = void (java_emitter::*)(std::ostream&, const std::string&) const;
// Both markers and run read this table, so a row added here is announced and answered at once. It
// stands outside the class and takes member addresses, which is why the section functions have to
// be public.
const std::pair<const char*, java_section> java_sections[] = {
      {"java_tokens", &java_emitter::java_tokens},
      {"java_transition_tokens", &java_emitter::java_transition_tokens},
      {"java_transition_actions", &java_emitter::java_transition_actions},
      {"java_transition_state_index", &java_emitter::java_transition_state_index},
      {"java_reductions", &java_emitter::java_reductions},
      {"java_string_tokens", &java_emitter::java_string_tokens},
      {"java_regex_tokens", &java_emitter::java_regex_tokens},
      {"java_input_tokens", &java_emitter::java_input_tokens},
      {"java_productions", &java_emitter::java_productions},
      {"java_regex_lex", &java_emitter::java_regex_lex},
      {"java_context_lex_state", &java_emitter::java_context_lex_state},
};
}  // namespace

std::vector<std::string> java_emitter::markers() { return marker_names(java_sections); }

// Returns 0 once a section is written and 1 for a name not in the table, in which case out is
// untouched. The args parameter stays unnamed because no section takes arguments.
int java_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                      const std::string& indent) {
  for (const auto& s : java_sections) {
    if (command != s.first) continue;
    (this->*s.second)(out, indent);
    return 0;
  }
  return 1;
}

// Without a token list only the counts and the standard tokens' fallback values are written.
void java_emitter::java_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_tokens = %d;\n", M, t_.max_tokens);
  out << "\n";
  // The standard tokens are not final, so that a table loader can assign them.
  if (input_.tokens) {
    // The writer goes out of scope at the end of this block, before out is written to directly
    // again.
    block_writer w(out);
    // A negative length would turn into a huge unsigned width, so it is raised to 0 before the
    // cast.
    const std::size_t width = static_cast<std::size_t>(std::max(t_.longest_token_name, 0));
    for (const token* k : input_.tokens->tokens) {
      w.text(I);  // "%s final int %-*s = %4d;\n", without final for the others
      w.text(M);
      // Both alternatives are 11 characters long, so the names start in the same column with or
      // without final.
      w.text(k->real ? " final int " : "       int ");
      w.left(k->define_name, width);
      w.text(" = ", 3);
      w.number(static_cast<int>(k->id), 4);
      w.text(";\n", 2);
    }
  }
  out << "\n";
  out << I << strf("%s int max_standard_tokens = %d;\n", M, t_.max_standard_tokens);
  out << "\n";
  const token_table* tokens = input_.tokens;
  // The value written is the token's constant name, not its number, so the Java field refers to a
  // declaration made above; missing is the text used when there is no such token. Names are padded
  // to 21 columns: STANDARD_TOKEN_EOS, with 18 characters, gets three blanks, while
  // STANDARD_TOKEN_RECOVER has 22 and is written whole, one column over.
  auto standard = [&](const char* name, const token* k, const char* missing) {
    out << I << strf("%s int %-*s = %s;\n", M, 21, name, k ? k->define_name.c_str() : missing);
  };
  standard("STANDARD_TOKEN_ERROR", tokens ? tokens->error : nullptr, "0");
  standard("STANDARD_TOKEN_EOS", tokens ? tokens->eos : nullptr, "0");
  standard("STANDARD_TOKEN_ANY", tokens ? tokens->any : nullptr, "0");
  standard("STANDARD_TOKEN_GOAL", tokens ? tokens->goal : nullptr, "STANDARD_TOKEN_GOAL");
  // The four fields above are written in every case, but this one is left out entirely when the
  // grammar has no recover token. The pointer is known to be set here, so the "0" is not used.
  if (tokens && tokens->recover) standard("STANDARD_TOKEN_RECOVER", tokens->recover, "0");
}

void java_emitter::java_transition_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_transition_tokens = %d;\n", M, t_.max_transition_tokens);
  out << I << "\n";
  out << I << strf("%s int transition_tokens[] = {\n", M);
  // One row writer serves two sections: false selects the tokens here, true the actions in the
  // next section.
  write_transition_rows(out, I, false);
  out << I << "};\n";
}

void java_emitter::java_transition_actions(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_transition_actions = %d;\n", M, t_.max_transition_actions);
  out << I << "\n";
  out << I << strf("%s int transition_actions[] = {\n", M);
  write_transition_rows(out, I, true);
  out << I << "};\n";
}

void java_emitter::java_transition_state_index(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_transition_state_index = %d;\n", M, t_.max_transition_state_index);
  out << I << "\n";
  out << I << strf("%s int transition_state_index[] = {\n", M);
  write_state_index_rows(out, I);
  out << I << "};\n";
}

void java_emitter::java_reductions(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_reductions = %d;\n", M, t_.max_reductions);
  out << I << strf("%s int max_reduction_terminals = %d;\n", M, t_.max_reduction_terminals);
  out << I << "\n";
  out << I << strf("%s reduction reductions[] = {\n", M);
  // These strings wrap the values of a row: the first ends the row's leading comment and opens the
  // constructor call, the second closes the call. Java accepts a comma after the last element of
  // an array initializer.
  write_reduction_rows(out, I, " */    new reduction(", "), \n");
  out << I << "};\n";
}

void java_emitter::java_string_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_string_tokens = %d;\n", M, t_.max_string_tokens);
  out << I << strf("%s int longest_string_token = %d;\n", M, t_.longest_string_token);
  out << I << "\n";
  out << I << strf("%s String string_tokens[] = {\n", M);
  // The flag is false for string tokens and true for regex tokens, as in the next section.
  write_token_string_rows(out, I, false);
  out << I << "};\n";
}

void java_emitter::java_regex_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_regex_tokens = %d;\n", M, t_.max_regex_tokens);
  out << I << strf("%s int longest_regex_token = %d;\n", M, t_.longest_regex_token);
  out << I << "\n";
  out << I << strf("%s String regex_tokens[] = {\n", M);
  write_token_string_rows(out, I, true);
  out << I << "};\n";
}

void java_emitter::java_input_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_input_tokens = %d;\n", M, t_.max_input_tokens);
  out << I << strf("%s int longest_input_token_text = %d;\n", M, t_.longest_input_token_text);
  out << I << strf("%s int longest_input_token_name = %d;\n", M, t_.longest_input_token_name);
  out << I << "\n";
  out << I << strf("%s token_text input_tokens[] = {\n", M);
  for (int i = 0; i < t_.max_input_tokens; ++i) {
    const token_text& entry = t_.input_tokens[i];
    if (!entry.text) continue;  // the closing record, written below
    out << I << strf("    /* %4d */ ", entry.token)
        << strf(" new token_text(\"%s\", %s),\n", printable_of(entry).c_str(), define_of(entry.token).c_str());
  }
  // Written once whatever the loop skipped, so the Java array ends in a record whose text is null.
  out << I << "    new token_text(null, 0),\n";
  out << I << "};\n";
}

void java_emitter::java_productions(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int max_productions = %d;\n", M, t_.max_productions);
  out << I << strf("%s int longest_production = %d;\n", M, t_.longest_production);
  out << I << "\n";
  out << I << strf("%s String productions[] = {\n", M);
  write_production_rows(out, I);
  out << I << "};\n";
}

// One section holds both lexer arrays, because they share the state count declared at its top.
void java_emitter::java_regex_lex(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int regex_lex_max_states = %d;\n", M, t_.regex_lex_max_states);
  out << I << strf("%s int regex_lex_max_actions = %d;\n", M, t_.regex_lex_max_actions);
  out << I << strf("%s int regex_lex_chars = %d;\n", M, t_.regex_lex_chars);
  out << I << strf("%s int regex_lex_SOL = %d;\n", M, t_.regex_lex_SOL);
  out << I << strf("%s int regex_lex_EOL = %d;\n", M, t_.regex_lex_EOL);
  out << I << "\n";
  out << I << strf("%s int regex_lex_state_action[] = {\n", M);
  write_lexer_action_rows(out, I);
  out << I << "};\n";
  out << "\n\n";
  out << I << strf("%s int regex_lex_state_match[] = {\n", M);
  write_lexer_match_rows(out, I);
  out << I << "};\n";
}

void java_emitter::java_context_lex_state(std::ostream& out, const std::string& I) const {
  out << I << strf("%s int context_lex_contexts = %d;\n", M, t_.context_lex_contexts);
  out << I << strf("%s int context_lex_max_states = %d;\n", M, t_.context_lex_max_states);
  out << "\n";
  out << I << strf("%s int context_lex_state[] = {\n", M);
  // The last argument is a complete row with a single 0, meant for tables that have no context
  // lexer.
  write_context_rows(out, I, "    /* no context lexer */     0");
  out << I << "};\n";
}
