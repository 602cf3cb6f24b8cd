// The checks of --lint on the text of code segments: where they begin and end (from the text
// alone, line by line, as the reader's rules place them), and the language they are written in.
// A segment begins at a line that starts with "{" after a statement and ends at the first line
// that starts with "}"; braces inside it are counted outside string literals and comments.
#include "grammar/lint.h"

#include <cctype>

#include "support/text.h"

std::string code_without_literals(const std::string& text, int first, int last) {
  std::string out = text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
  enum { code, string_literal, char_literal, line_comment, block_comment } in = code;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (in) {
      case code:
        if (c == '"') in = string_literal;
        else if (c == '\'') in = char_literal;
        else if (c == '/' && next == '/') in = line_comment;
        else if (c == '/' && next == '*') {
          in = block_comment;
          out[i++] = ' ';
        } else continue;
        out[i] = ' ';
        break;
      case string_literal:
      case char_literal:
        if (c == '\n') {
          in = code;  // an unterminated literal ends with its line
          continue;
        }
        if (c == '\\' && next != '\n' && next != '\0') out[i++] = ' ';
        else if (c == (in == string_literal ? '"' : '\'')) in = code;
        out[i] = ' ';
        break;
      case line_comment:
        if (c == '\n') in = code;
        else out[i] = ' ';
        break;
      case block_comment:
        if (c == '*' && next == '/') {
          in = code;
          out[i++] = ' ';
        }
        if (out[i] != '\n') out[i] = ' ';
        break;
    }
  }
  return out;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_operator(const std::string& w) { return w == "::=" || w == "=" || w == "||=" || w == "|"; }

struct text_line {
  int start = 0;
  int end = 0;  // the line feed ending it, or the text's end
};

class layout_lint {
 public:
  explicit layout_lint(const std::string& text) : text_(text), index_(text) {
    int start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\n') {
        if (i == text.size() && static_cast<int>(i) == start && !lines_.empty()) break;
        lines_.push_back({start, static_cast<int>(i)});
        start = static_cast<int>(i + 1);
      }
  }

  std::vector<lint_warning> run() {
    enum { nothing, statement, open_statement, segment } before = nothing;
    std::size_t k = 0;
    while (k < lines_.size()) {
      const std::vector<std::pair<int, std::string>> w = words(k);
      const text_line& line = lines_[k];
      if (w.empty()) {
        ++k;
        continue;
      }
      const int first = w[0].first;
      if (first == line.start && text_[first] == '{' && before == statement) {
        k = code_segment(k);
        before = segment;
        continue;
      }
      if (text_[first] == '{' && first > line.start && before != open_statement && !statement_like(w)) {
        warn(first, "\"{\" begins a code segment only in column 1; here it is read as a word, and the code "
                    "after it as grammar: move it to column 1 (and the closing \"}\" too)");
        k = past_closing_brace(k);
        before = segment;
        continue;
      }
      const std::string& last = w.back().second;
      if (last == "{" && (statement_like(w) || w.size() == 2) && k + 1 < lines_.size() && code_below(k + 1)) {
        warn(w.back().first, "\"{\" at the end of a line is read as a word, and the code below it as grammar: "
                             "a code segment begins on the line after its production or include tag, with \"{\" "
                             "in column 1");
        k = past_closing_brace(k + 1);
        before = segment;
        continue;
      }
      before = is_operator(last) ? open_statement : statement;
      ++k;
    }
    return std::move(warnings_);
  }

 private:
  void warn(int offset, const std::string& message) { warnings_.push_back({offset, message}); }

  // The words of line k (offset and text) up to a comment.
  std::vector<std::pair<int, std::string>> words(std::size_t k) const {
    std::vector<std::pair<int, std::string>> out;
    int i = lines_[k].start;
    const int end = lines_[k].end;
    while (i < end) {
      while (i < end && blank(text_[i])) ++i;
      if (i >= end) break;
      const int from = i;
      while (i < end && !blank(text_[i])) ++i;
      std::string word = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(i - from));
      if (word.compare(0, 2, "//") == 0) break;
      out.emplace_back(from, std::move(word));
    }
    return out;
  }

  // A production statement: it starts with an operator or a "|", or its second word is one.
  static bool statement_like(const std::vector<std::pair<int, std::string>>& w) {
    return !w.empty() && (is_operator(w[0].second) || (w.size() >= 2 && is_operator(w[1].second)));
  }

  // The next line with words is no statement and the text does not go on with a segment.
  bool code_below(std::size_t k) const {
    for (; k < lines_.size(); ++k) {
      const auto w = words(k);
      if (w.empty()) continue;
      return !statement_like(w) && !(w[0].first == lines_[k].start && w[0].second[0] == '{');
    }
    return false;
  }

  // The line after the first line from k on whose first word starts with "}" (the end of a
  // block the writer meant as code), or the end of the text.
  std::size_t past_closing_brace(std::size_t k) const {
    for (; k < lines_.size(); ++k) {
      const auto w = words(k);
      if (!w.empty() && w[0].second[0] == '}') return k + 1;
    }
    return k;
  }

  // A segment that begins on line k; returns the line after it (after the brace block the
  // writer meant, when the segment ended early).
  std::size_t code_segment(std::size_t k) {
    const int begin = lines_[k].start;
    std::size_t end_line = k + 1;
    while (end_line < lines_.size() && text_[lines_[end_line].start] != '}') ++end_line;
    if (end_line >= lines_.size() || lines_[end_line].start >= static_cast<int>(text_.size())) {
      warn(begin, "this code segment never ends: a segment ends at the first line that begins with \"}\" in "
                  "column 1, and no line after it does");
      return lines_.size();
    }
    const int end = lines_[end_line].start;
    const std::string code = code_without_literals(text_, begin, end);
    std::vector<int> open;  // offsets of the braces not closed yet
    for (int i = 0; i < static_cast<int>(code.size()); ++i) {
      const int at = begin + i;
      if (code[i] == '{') {
        open.push_back(at);
      } else if (code[i] == '}' && at == end) {
        if (open.size() > 1) {
          warn(at, strf("this \"}\" in column 1 ends the code segment of line %d while the \"{\" of line %d "
                        "inside it is still open, so the lines after it are read as grammar; indent it (only "
                        "a \"}\" in column 1 ends a segment)",
                        index_.line(begin), index_.line(open.back())));
          return past_matching_brace(end_line + 1, static_cast<int>(open.size()) - 1);
        }
      } else if (code[i] == '}' && !open.empty()) {
        open.pop_back();
        if (open.empty()) {
          warn(at, strf("this \"}\" closes the \"{\" that began the code segment, but only a \"}\" in column 1 "
                        "ends a segment, so the segment goes on to line %d; move it to column 1",
                        index_.line(end)));
          break;
        }
      }
    }
    return end_line + 1;
  }

  // The line after the one where depth more open braces close, counting from line k.
  std::size_t past_matching_brace(std::size_t k, int depth) const {
    for (; k < lines_.size() && depth > 0; ++k) {
      const std::string code = code_without_literals(text_, lines_[k].start, lines_[k].end - 1);
      for (const char c : code) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    }
    return k;
  }

  const std::string& text_;
  line_index index_;
  std::vector<text_line> lines_;
  std::vector<lint_warning> warnings_;
};

bool word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where code shows one of the other language's marks, with the mark; offset -1 when none.
struct language_mark {
  int offset = -1;
  std::string mark;
};

language_mark find_mark(const std::string& code, code_language other) {
  static const char* const cpp_marks[] = {"std::", "#include", "#define", "nullptr", "->"};
  static const char* const java_marks[] = {"System.out", "System.err",     "System.exit", "import java",
                                           "public class", "public static", "private static", "String[]",
                                           "instanceof"};
  language_mark found;
  const auto consider = [&](const std::string& mark) {
    for (std::size_t at = code.find(mark); at != std::string::npos; at = code.find(mark, at + 1)) {
      const char before = at > 0 ? code[at - 1] : ' ';
      const char after = at + mark.size() < code.size() ? code[at + mark.size()] : ' ';
      bool fits = !word_character(before);
      if (mark == "->")  // member access, not a Java lambda's arrow between blanks
        fits = (word_character(before) || before == ')' || before == ']') &&
               (std::isalpha(static_cast<unsigned char>(after)) || after == '_');
      if (!fits) continue;
      if (found.offset < 0 || static_cast<int>(at) < found.offset) found = {static_cast<int>(at), mark};
      return;
    }
  };
  if (other == code_language::cpp)
    for (const char* m : cpp_marks) consider(m);
  else
    for (const char* m : java_marks) consider(m);
  return found;
}

}  // namespace

std::vector<lint_warning> lint_layout(const std::string& text) { return layout_lint(text).run(); }

std::vector<lint_warning> lint_code_language(const std::string& text, const reader_places& places,
                                             const lint_target& target) {
  if (target.language == code_language::none) return {};
  const code_language other = target.language == code_language::java ? code_language::cpp : code_language::java;
  language_mark first;
  int more = 0;
  for (const reader_places::code_segment& segment : places.code) {
    if (!segment.tag.empty()) {
      bool written = false;
      for (const std::string& marker : target.markers) written = written || marker == segment.tag;
      if (!written) continue;
    }
    language_mark mark = find_mark(code_without_literals(text, segment.first, segment.last), other);
    if (mark.offset < 0) continue;
    if (first.offset >= 0) {
      ++more;
      continue;
    }
    first = mark;
    first.offset += segment.first;
  }
  if (first.offset < 0) return {};
  const bool java = target.language == code_language::java;
  const std::string others = more == 0 ? "" : more == 1 ? ", as does 1 more" : strf(", as do %d more", more);
  return {{first.offset,
           strf("this code segment holds %s (\"%s\")%s, but the template %s writes %s; write the code in %s, or "
                "choose a %s template (%s)",
                java ? "C++" : "Java", first.mark.c_str(), others.c_str(), target.template_name.c_str(),
                java ? "Java" : "C++", java ? "Java" : "C++", java ? "C++" : "Java",
                java ? "-M vogue, or an output file ending in .cpp" : "-M juke, or an output file ending in .java")}};
}
