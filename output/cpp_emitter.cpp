// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/cpp_emitter.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "support/text.h"

cpp_emitter::cpp_emitter(const cpp_emitter_input& input) : table_sections(input) {}

namespace {
using cpp_section = void (cpp_emitter::*)(std::ostream&, const std::string&) const;
// Maps a marker command to the method that writes its section. The two java_ entries reuse the
// cpp_ methods, which tell the languages apart by language_. A new section needs an entry here, or
// run answers 1 for its command.
const std::pair<const char*, cpp_section> cpp_sections[] = {
      {"cpp_bnf_source", &cpp_emitter::cpp_bnf_source},
      {"cpp_tokens", &cpp_emitter::cpp_tokens},
      {"cpp_transition_tokens", &cpp_emitter::cpp_transition_tokens},
      {"cpp_transition_actions", &cpp_emitter::cpp_transition_actions},
      {"cpp_transition_state_index", &cpp_emitter::cpp_transition_state_index},
      {"cpp_reductions", &cpp_emitter::cpp_reductions},
      {"cpp_string_tokens", &cpp_emitter::cpp_string_tokens},
      {"cpp_regex_tokens", &cpp_emitter::cpp_regex_tokens},
      {"cpp_input_tokens", &cpp_emitter::cpp_input_tokens},
      {"cpp_productions", &cpp_emitter::cpp_productions},
      {"cpp_case_semantics", &cpp_emitter::cpp_case_semantics},
      {"cpp_semantic_reductions", &cpp_emitter::cpp_semantic_reductions},
      {"cpp_engine_tables", &cpp_emitter::cpp_engine_tables},
      {"cpp_regex_lex", &cpp_emitter::cpp_regex_lex},
      {"cpp_context_lex_state", &cpp_emitter::cpp_context_lex_state},
      {"java_bnf_source", &cpp_emitter::cpp_bnf_source},
      {"java_case_semantics", &cpp_emitter::cpp_case_semantics},
};
}  // namespace

std::vector<std::string> cpp_emitter::markers() { return marker_names(cpp_sections); }

// Looks the command up by its whole name and writes its section. Returns 0 when it was found, and
// 1 with nothing written when it was not. The args are ignored.
int cpp_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                     const std::string& indent) {
  for (const auto& s : cpp_sections) {
    if (command != s.first) continue;
    // Set before the call, because the section methods are const and read it. A section method
    // called directly works with the language of the last run, or C++ if there was none.
    language_ = command.compare(0, 5, "java_") == 0 ? source_language::java : source_language::cpp;
    (this->*s.second)(out, indent);
    return 0;
  }
  return 1;
}

void cpp_emitter::cpp_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_tokens = %d;\n", t_.max_tokens);
  out << I << strf("int longest_token_name = %d;\n", t_.longest_token_name);
  out << "\n";
  if (input_.tokens) {
    // Lives just for this block: its destructor flushes the defines to out before the empty line
    // below goes there directly. In a wider scope the lines would come out in the wrong order.
    block_writer w(out);
    // The clamp keeps a negative length from turning into a huge size_t, for which left would ask
    // for an enormous fill.
    const std::size_t width = static_cast<std::size_t>(std::max(t_.longest_token_name, 0));
    for (const token* k : input_.tokens->tokens) {
      w.text(I);  // "#define %-*s %4d\n"
      w.text("#define ", 8);
      w.left(k->define_name, width);
      w.put(' ');
      w.number(static_cast<int>(k->id), 4);
      w.put('\n');
    }
  }
  out << "\n";
  out << I << strf("int max_standard_tokens = %d;\n", t_.max_standard_tokens);
  out << I << strf("int longest_standard_token_name = %d;\n", t_.longest_standard_token_name);
  out << "\n";
  const token_table* tokens = input_.tokens;
  // Writes one alias define, its name padded to 21 columns; missing is the text used where the
  // grammar has no such token.
  auto standard = [&](const char* name, const token* k, const char* missing) {
    out << I << strf("#define %-*s %s\n", 21, name, k ? k->define_name.c_str() : missing);
  };
  standard("STANDARD_TOKEN_ERROR", tokens ? tokens->error : nullptr, "0");
  standard("STANDARD_TOKEN_EOS", tokens ? tokens->eos : nullptr, "0");
  standard("STANDARD_TOKEN_ANY", tokens ? tokens->any : nullptr, "0");
  // Without a goal the macro stands for its own name. The preprocessor does not expand a macro
  // again inside itself, so such a use stays a plain identifier.
  standard("STANDARD_TOKEN_GOAL", tokens ? tokens->goal : nullptr, "STANDARD_TOKEN_GOAL");
  // Left out entirely when there is no recover token, so its "0" is not used.
  if (tokens && tokens->recover) standard("STANDARD_TOKEN_RECOVER", tokens->recover, "0");
}

void cpp_emitter::cpp_transition_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_tokens = %d;\n", t_.max_transition_tokens);
  out << I << "\n";
  out << I << "int transition_tokens[] = {\n";
  // The flag picks what a cell holds: false gives token names, true the action numbers of
  // cpp_transition_actions. Both walk the same states, so the cells of the two arrays correspond
  // by position.
  write_transition_rows(out, I, false);
  out << I << "};\n";
}

void cpp_emitter::cpp_transition_actions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_actions = %d;\n", t_.max_transition_actions);
  out << I << "\n";
  out << I << "int transition_actions[] = {\n";
  write_transition_rows(out, I, true);
  out << I << "};\n";
}

void cpp_emitter::cpp_transition_state_index(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_state_index = %d;\n", t_.max_transition_state_index);
  out << I << "\n";
  out << I << "int transition_state_index[] = {\n";
  // Holds the start of each state's row in the two transition arrays, plus one closing value for
  // the end of the last row.
  write_state_index_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_reductions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_reductions = %d;\n", t_.max_reductions);
  out << I << strf("int max_reduction_terminals = %d;\n", t_.max_reduction_terminals);
  out << I << "\n";
  out << I << "reduction reductions[] = {\n";
  // The two strings are the text between a row's number and its first field, and the text that
  // ends the row.
  write_reduction_rows(out, I, " */   ", ", \n");
  out << I << "};\n";
}

void cpp_emitter::cpp_string_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_string_tokens = %d;\n", t_.max_string_tokens);
  out << I << strf("int longest_string_token = %d;\n", t_.longest_string_token);
  out << I << "\n";
  out << I << "char *string_tokens[] = {\n";
  // With false a row holds the token's text and a differing name goes into a trailing comment;
  // cpp_regex_tokens passes true, which swaps the two.
  write_token_string_rows(out, I, false);
  out << I << "};\n";
}

void cpp_emitter::cpp_regex_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_regex_tokens = %d;\n", t_.max_regex_tokens);
  out << I << strf("int longest_regex_token = %d;\n", t_.longest_regex_token);
  out << I << "\n";
  out << I << "char *regex_tokens[] = {\n";
  write_token_string_rows(out, I, true);
  out << I << "};\n";
}

void cpp_emitter::cpp_input_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_input_tokens = %d;\n", t_.max_input_tokens);
  out << I << strf("int longest_input_token_text = %d;\n", t_.longest_input_token_text);
  out << I << strf("int longest_input_token_name = %d;\n", t_.longest_input_token_name);
  out << I << "\n";
  out << I << "token_text input_tokens[] = {\n";
  // The count includes the closing record: 4 stands for three tokens and the NULL row.
  for (int i = 0; i < t_.max_input_tokens; ++i) {
    const token_text& entry = t_.input_tokens[i];
    if (!entry.text) continue;  // the closing record, written below
    out << I << strf("    /* %4d */ \"%s\", %s,\n", entry.token, printable_of(entry).c_str(), define_of(entry.token).c_str());
  }
  out << I << "    NULL, 0,\n";
  out << I << "};\n";
}

void cpp_emitter::cpp_productions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_productions = %d;\n", t_.max_productions);
  out << I << strf("int longest_production = %d;\n", t_.longest_production);
  out << I << "\n";
  out << I << "char *productions[] = {\n";
  write_production_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_regex_lex(std::ostream& out, const std::string& I) const {
  out << I << strf("int regex_lex_max_states = %d;\n", t_.regex_lex_max_states);
  out << I << strf("int regex_lex_max_actions = %d;\n", t_.regex_lex_max_actions);
  out << I << strf("int regex_lex_chars = %d;\n", t_.regex_lex_chars);
  out << I << strf("int regex_lex_SOL = %d;\n", t_.regex_lex_SOL);
  out << I << strf("int regex_lex_EOL = %d;\n", t_.regex_lex_EOL);
  out << I << "\n";
  out << I << "int regex_lex_state_action[] = {\n";
  write_lexer_action_rows(out, I);
  out << I << "};\n";
  // Bare empty lines, without the indent, separate the two arrays.
  out << "\n\n";
  out << I << "int regex_lex_state_match[] = {\n";
  write_lexer_match_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_context_lex_state(std::ostream& out, const std::string& I) const {
  out << I << strf("int context_lex_contexts = %d;\n", t_.context_lex_contexts);
  out << I << strf("int context_lex_max_states = %d;\n", t_.context_lex_max_states);
  out << "\n";
  out << I << "int context_lex_state[] = {\n";
  // The last argument is the row written when there are no contexts, so that the array still gets
  // an element.
  write_context_rows(out, I, "     /* no context lexer */     0");
  out << I << "};\n";
}

void cpp_emitter::cpp_bnf_source(std::ostream& out, const std::string& I) const {
  // The name goes through line_comment_text as well, since a backslash at its end would join the
  // next line to the comment.
  out << I << strf("// source: %s\n", line_comment_text(input_.grammar_file_name, language_).c_str());
  out << I << "// -------------------\n";
  // No source at all leaves just the two heading lines; an empty source still gets the closing
  // line at the end.
  if (!input_.grammar_source) return;
  // javac reads a \uXXXX escape in a comment too: in Java, no listed line may hold one.
  std::string java_text;
  if (language_ == source_language::java) java_text = java_safe_comment(*input_.grammar_source);
  const std::string& text = language_ == source_language::java ? java_text : *input_.grammar_source;
  if (!text.empty()) {
    // Flushed by its destructor at the end of this block, before the closing line is written
    // straight to out.
    block_writer w(out);
    std::size_t line = 0;  // where the listing line being written starts in text, for its end
    // The listed line is "// " and the line's bytes but carriage returns and bytes 255; as
    // ends_in_backslash reads it, its last byte that is none of those and no blank.
    const auto end_line = [&](std::size_t end) {
      for (std::size_t i = end; i > line; --i) {
        const unsigned char c = static_cast<unsigned char>(text[i - 1]);
        if (c == '\r' || c == 255 || c == ' ' || c == '\t' || c == '\f' || c == '\v') continue;
        if (c == '\\') w.text(comment_end_mark);
        return;
      }
    };
    w.text(I);
    w.text("// ", 3);
    // For "a\r\n" the return writes "a" and moves run to 2; the newline then writes zero bytes,
    // moves run to 3 and ends the line.
    std::size_t run = 0;  // the start of the characters not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c != '\r' && c != 255 && c != '\n') continue;
      w.text(text.data() + run, i - run);
      run = i + 1;
      if (c != '\n') continue;
      // Has to run before the newline is put and while line still marks the start of this line;
      // otherwise the mark would land on the next line or be decided by the wrong text.
      end_line(i);
      w.put('\n');
      w.text(I);
      w.text("// ", 3);
      line = i + 1;
    }
    // Writes what follows the last newline. When the source ends in a newline that is nothing, and
    // an empty "// " line remains.
    w.text(text.data() + run, text.size() - run);
    end_line(text.size());
  }
  // After a listing this ends its last comment line, so the indent trails there, as in "// \t\n"
  // for a tab. For an empty source it is a line of its own.
  out << I << "\n";
}

void cpp_emitter::cpp_case_semantics(std::ostream& out, const std::string& I) const {
  if (!input_.productions) return;
  const auto& list = input_.productions->productions;
  const std::uint32_t count = list.count();
  block_writer w(out);
  for (std::uint32_t i = 0; i < count; ++i) {
    const production* p = list.get(i);
    w.text(I);  // "case %4d :  //  %s  \n"
    w.text("case ", 5);
    w.number(static_cast<int>(p->id), 4);
    w.text(" :  //  ", 8);
    // A production can end in a backslash too, and the two blanks written after it would not stop
    // compilers that ignore blanks there from joining the lines.
    w.text(line_comment_text(production_text(*p), language_));
    w.text("  \n", 3);
    const bool has_code = !p->code.empty();
    if (has_code) {
      w.text(I);
      std::size_t run = 0;
      const std::string& code = p->code;
      // Copies the code up to and including each newline, then the indent for the line that
      // follows. With a two-blank indent, "{\n  x;\n}" becomes "  {\n    x;\n  }\n".
      for (std::size_t at = code.find('\n'); at != std::string::npos; at = code.find('\n', run)) {
        w.text(code.data() + run, at + 1 - run);
        w.text(I);
        run = at + 1;
      }
      w.text(code.data() + run, code.size() - run);
      w.put('\n');
    }
    const production* next = i + 1 < count ? list.get(i + 1) : nullptr;
    // A case without code falls through to the next one when both have the same left-hand side.
    // Code, a change of left-hand side or the end of the list closes the group with a break. Just
    // neighbours are compared, so the list order decides what is shared. cpp_semantic_reductions
    // follows the same rule and has to change with it.
    if (has_code || !next || next->lhs() != p->lhs()) {
      w.text(I);
      w.text("    break;\n\n", 12);
    }
  }
}

// Per reduction 1 when its case of cpp_case_semantics runs code: its own, or that of the next
// production of the same left-hand side that its label falls through to; 0 otherwise. A parse
// calls the semantic function only for those.
void cpp_emitter::cpp_semantic_reductions(std::ostream& out, const std::string& I) const {
  // Indexed by production id, not by list position. It has at least one element, so the array
  // written below is not empty.
  std::vector<int> acting(static_cast<std::size_t>(t_.max_reductions > 0 ? t_.max_reductions : 1), 0);
  if (input_.productions) {
    const auto& list = input_.productions->productions;
    const std::uint32_t count = list.count();
    bool runs = false;  // whether the case below the current one runs code
    // Goes backwards because a case depends on the one below it. For productions A without code, A
    // with code and B without, the steps give B 0, the second A 1, and the first A 1 through the
    // fall-through.
    for (std::uint32_t i = count; i-- > 0;) {
      const production* p = list.get(i);
      const production* next = i + 1 < count ? list.get(i + 1) : nullptr;
      // On the right, runs still holds the result for the next production; the first step has no
      // next and depends on its own code alone.
      runs = !p->code.empty() || (runs && next && next->lhs() == p->lhs());
      // An id beyond the array is skipped, not written out of bounds.
      if (p->id < acting.size() && runs) acting[p->id] = 1;
    }
  }
  out << I << "const unsigned char semantic_reductions[] = {";
  // Starts a new indented line at elements 0, 40, 80 and so on, and puts a blank before the
  // others.
  for (std::size_t i = 0; i < acting.size(); ++i) out << (i % 40 == 0 ? "\n" + I + "    " : " ") << acting[i] << ",";
  out << "\n" << I << "};\n";
}
