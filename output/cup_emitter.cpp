// The cup_ commands: the grammar's terminals and productions in the CUP format.
// Every line starts with the marker's indent except the bare line feeds of cup_cf, which
// separate its parts.
#include "output/cup_emitter.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "support/text.h"

// The test goes byte by byte: += becomes /\+\=/, a_1 stays /a_1/, and each byte of a multi-byte
// UTF-8 character gets a backslash of its own.
std::string cup_pattern(const token& t) {
  if (t.regex) return t.name;
  std::string pattern = "/";
  for (const char c : t.name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) pattern += '\\';
    pattern += c;
  }
  return pattern + "/";
}

cup_emitter::cup_emitter(const token_table& tokens, const production_table& productions,
                         const parser_tables& tables)
    : tokens_(tokens), productions_(productions), name_width_(tables.longest_input_token_name) {}

namespace {
using cup_section = void (cup_emitter::*)(std::ostream&, const std::string&) const;
// Both markers and run read this table, so a row added here is announced and answered together.
const std::pair<const char*, cup_section> cup_sections[] = {
    {"cup_lex", &cup_emitter::cup_lex},
    {"cup_cf", &cup_emitter::cup_cf},
};
}  // namespace

std::vector<std::string> cup_emitter::markers() { return marker_names(cup_sections); }

int cup_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                     const std::string& indent) {
  for (const auto& [name, write] : cup_sections)
    if (command == name) {
      (this->*write)(out, indent);
      return 0;
    }
  return 1;
}

void cup_emitter::cup_lex(std::ostream& out, const std::string& I) const {
  out << I << "%lex{\n";
  out << I << "\n";
  out << I << "    ignore terminal WHITESPACE ::= /[ \\t\\r\\n]+/ ;\n";
  out << I << "\n";
  for (const token* t : tokens_.tokens) {
    if (!t->terminal || !t->real) continue;
    // A negative width given through * pads on the right, so the ::= signs line up: with width 10,
    // ID is followed by eight spaces.
    out << I << strf("    terminal %*s ::= %s ;", -name_width_, t->define_name.c_str(), cup_pattern(*t).c_str())
        << "\n";
  }
  out << I << "\n";
  out << I << "    terminal TOK_NULL ::= // ;\n";
  out << I << "\n";
  out << I << "%lex}\n";
}

void cup_emitter::cup_cf(std::ostream& out, const std::string& I) const {
  out << I << "%cf{\n";
  if (tokens_.goal) out << "\n" << I << "    start with " << tokens_.goal->name << " ;\n";

  // The non-terminals in number order.
  std::vector<const token*> by_number;
  // Sorts a copy of the pointers, so the token table keeps its order; tokens with equal ids stay
  // in table order.
  for (const token* t : tokens_.tokens) by_number.push_back(t);
  std::stable_sort(by_number.begin(), by_number.end(),
                   [](const token* x, const token* y) { return x->id < y->id; });
  out << "\n";
  for (const token* t : by_number)
    if (!t->terminal) out << I << "    non terminal " << t->name << " ;\n";
  out << "\n";

  // A rule stays open until a production with another left-hand side arrives, which is why its
  // closing semicolon is written late. Left-hand sides A, A, B, A give three rules, the last being
  // a second one for A. The open flag is needed besides previous, because a first production with
  // a null left-hand side would otherwise look like a continuation.
  const token* previous = nullptr;
  bool open = false;
  for (const production* p : productions_.productions) {
    const token* lhs = p->lhs();
    const std::string name = lhs ? lhs->name : std::string();
    if (!open || lhs != previous) {
      if (open) out << " ;\n";
      out << "\n" << I << "    " << name << " ::=";
    } else {
      // Blanks for the name plus three more put the bar under the = of the rule's first line.
      out << "\n" << I << "    " << std::string(name.size(), ' ') << "   |";
    }
    for (std::uint32_t i = 0; i < p->rhs_count(); ++i) {
      const token* t = p->rhs(i);
      // Terminals go by define_name, the name cup_lex declares them under. An empty right-hand
      // side writes nothing after ::= or the bar.
      out << ' ' << (t->terminal ? t->define_name : t->name);
    }
    previous = lhs;
    open = true;
  }
  // Closes the last rule; without productions none is open and no stray semicolon appears.
  if (open) out << " ;\n";
  out << I << "\n";
  out << I << "%cf}\n";
}
