/*
 * Lints a grammar by reading its whole text into memory and running three groups of checks over
 * it: layout, grammar, and the language of its code. The layout checks need only the text; the
 * other two also need a successful read, which fills places. The code check is told which template
 * the compile would merge, found here by following the same choice and collecting the template's
 * marker commands. All warnings carry offsets into the one text, by which they are sorted and
 * turned into lines and columns.
 */
#include "driver/grammar_lint.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "grammar/bnf_reader.h"
#include "grammar/lint.h"
#include "output/template_engine.h"
#include "output/template_table.h"
#include "support/app.h"
#include "support/text.h"

namespace {

// Collects the commands of a template's marker lines.
class marker_names final : public template_commands {
 public:
  int run(std::ostream&, const std::string& command, const std::string&, const std::string&) override {
    names.push_back(command);
    return 0;
  }
  std::vector<std::string> names;
};

// Runs a real merge for the sake of its callbacks: marker_names records each command and the
// merged output is thrown away.
std::vector<std::string> markers_of(std::istream& in) {
  marker_names markers;
  std::ostringstream ignored;
  (void)merge_template_stream(in, ignored, markers, grammar_names());
  return markers.names;
}

// The comparison is exact and case-sensitive: C counts as C++, while c or CPP gives none.
code_language language_of_extension(const std::string& extension) {
  if (extension == "java") return code_language::java;
  for (const char* e : {"cpp", "cc", "cxx", "c++", "C", "h", "hpp", "hh", "hxx"})
    if (extension == e) return code_language::cpp;
  return code_language::none;
}

// The language and named blocks of the template the compile will merge, chosen as the merge
// chooses it; none without an output file or when the merge will refuse the choice.
lint_target target_of(const emit_options& emit) {
  lint_target target;
  if (emit.output_file.empty()) return target;
  const std::optional<std::string> extension = file_extension(emit.output_file);
  // A template file wins over an internal name. Its language comes from the output file's
  // extension, whereas an internal template takes the extension of its own table row.
  if (!emit.template_file.empty()) {
    std::ifstream in = infilestream(emit.template_file, std::ios::in | std::ios::binary);
    if (!in) return target;
    target.language = extension ? language_of_extension(*extension) : code_language::none;
    target.template_name = emit.template_file;
    target.markers = markers_of(in);
    return target;
  }
  const std::optional<std::string> resolved = find_internal_template(emit.internal_template, extension);
  if (!resolved) return target;
  const std::string* text = internal_template_text(*resolved);
  if (!text) return target;
  for (const internal_template_entry& row : internal_templates())
    if (*resolved == row.name) target.language = language_of_extension(row.extension);
  target.template_name = *resolved;
  std::istringstream in(*text);
  target.markers = markers_of(in);
  return target;
}

}  // namespace

lint_result lint_grammar_file(const std::string& grammar_file, const compile_options& options) {
  if (options.legacy_reader) {
    print("%s: --lint checks grammars as the default reader reads them; leave out -O to lint this grammar\n",
          app.name);
    return lint_result::refused;
  }
  // Opened in binary so that offsets count the file's own bytes, with no line-end translation.
  std::ifstream file = infilestream(grammar_file, std::ios::in | std::ios::binary);
  if (!file) return lint_result::clean;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream in(text);

  reader_places places;
  bnf_reader_options reading;
  reading.c_option = options.read.char_codes;
  reading.quiet = true;
  reading.places = &places;
  bnf_reader reader(reading);
  const bool read = reader.read(in) == 0;

  // Run whether or not the read succeeded, so a grammar with syntax errors still gets its layout
  // warnings. The reader is quiet here, and the compile that follows reads the file again.
  std::vector<lint_warning> warnings = lint_layout(text);
  if (read) {
    for (lint_warning& w : lint_grammar(text, reader.tokens(), reader.productions(), places))
      warnings.push_back(std::move(w));
    for (lint_warning& w : lint_code_language(text, places, target_of(options.emit)))
      warnings.push_back(std::move(w));
  }
  // In file order; warnings at the same byte keep the order of the checks.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const lint_warning& a, const lint_warning& b) { return a.offset < b.offset; });
  const line_index lines(text);
  // The warning's text is joined on after strf has run, so a percent sign in it is not taken as a
  // format.
  for (const lint_warning& w : warnings)
    print_text(strf("%s:%d:%d: warning: ", grammar_file.c_str(), lines.line(w.offset), lines.column(w.offset)) +
               w.text + "\n");
  return warnings.empty() ? lint_result::clean : lint_result::warned;
}
