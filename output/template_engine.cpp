// The template scanner, the one-line commands, template choice and the writing of outputs.
//
// The scanner is a character-level state machine over the template. It starts as if a line
// feed had just been read (that imaginary line feed is not written) and then, per line: a run
// of blanks and tabs is held back as the indent; if the line goes on with the marker text the
// marker is matched character by character, and on a mismatch the held-back text is written
// and the rest of the line copied. A complete marker is followed by gap 1, the command (up to a
// blank, carriage return, line feed or end of input), gap 2 and the args (to the line feed).
// A handled command replaces the line; the line feed that ended the marker line is then
// copied like any other, so a section is always followed by that line feed.
#include "output/template_engine.h"

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "output/table_sections.h"
#include "output/template_data.h"
#include "output/template_table.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/platform.h"
#include "output/output_files.h"
#include "support/text.h"

namespace {

const char* const marker_text = "// >>>> kelp ";

// ---- internal template cache: one slot per embedded template.
struct template_slot {
  bool filled = false;
  std::string text;
};
std::vector<template_slot>& template_slots() {
  static std::vector<template_slot> slots(embedded_template_count);
  return slots;
}

const char* canonical_template_name(const std::string& name) {
  for (const internal_template_entry& row : internal_templates())
    if (name == row.name || (row.alias && name == row.alias)) return row.name;
  return nullptr;
}

// One clock reading per process.
const platform::local_time& creation_time() {
  static const platform::local_time when = platform::now_local();
  return when;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// Writes text with indent in front and after every line feed.
void write_indented_code(std::ostream& out, const std::string& indent, const std::string& code) {
  out << indent;
  for (const char c : code) {
    out << c;
    if (c == '\n') out << indent;
  }
  out << '\n';
}

// A text between the double quotes of a C++ or Java string literal: a quote, a backslash or a
// line feed in a file name would otherwise end the literal, start an escape or break the line.
std::string literal_text(const std::string& text) { return string_literal_text(text); }

// The one-line commands; 1 when command is not one of them.
int run_info_command(std::ostream& out, const std::string& command, const std::string& indent,
                     const output_info& info) {
  const char* const java_modifier = "public static";
  const std::string& I = indent;
  if (command == "cpp_bnf_name") {
    out << I << strf("#define APP_NAME \"%s\"\n", literal_text(info.app_name).c_str());
  } else if (command == "cpp_bnf_created") {
    out << I << strf("#define APP_CREATED \"%s\"\n", info.app_created.c_str());
  } else if (command == "cpp_gen_author") {
    out << I << strf("#define APP_AUTHOR \"%s\"\n", info.app_author.c_str());
  } else if (command == "cpp_kelp_info") {
    out << I << strf("#define KELP_VERSION         \"%s\"\n", info.kelp_version.c_str());
    out << I << strf("#define KELP_FILE_SOURCE     \"%s\"\n", literal_text(info.file_source).c_str());
    out << I << strf("#define KELP_FILE_CREATED    \"%s\"\n", info.file_created.c_str());
  } else if (command == "cpp_command_line" || command == "java_command_line") {
    const source_language language = command[0] == 'j' ? source_language::java : source_language::cpp;
    out << I << strf("// command line: %s\n", line_comment_text(info.command_line, language).c_str());
  } else if (command == "java_bnf_name") {
    out << I << strf("%s final String name = \"%s\";\n", java_modifier, literal_text(info.app_name).c_str());
  } else if (command == "java_bnf_created") {
    out << I << strf("%s final String created = \"%s\";\n", java_modifier, info.app_created.c_str());
  } else if (command == "java_gen_author") {
    out << I << strf("%s final String author = \"%s\";\n", java_modifier, info.app_author.c_str());
  } else if (command == "java_kelp_info") {
    out << I << strf("%s final String VERSION     = \"%s\";\n", java_modifier, info.kelp_version.c_str());
    out << I << strf("%s final String FILE_SOURCE = \"%s\";\n", java_modifier, literal_text(info.file_source).c_str());
    out << I << strf("%s final String CREATED     = \"%s\";\n", java_modifier, info.file_created.c_str());
  } else if (command == "java_main_class") {
    out << I << strf("class %s\n", source_name_text(info.app_name).c_str());
  } else if (command == "joos_file_extension") {
    out << I << strf("public static final String joos_file_extension = \"%s\";\n",
                     info.joos_file_extension.c_str());
  } else if (command == "cup_preamble") {
    out << I << strf("package %s;\n", source_name_text(info.app_name).c_str());
    out << I << "\n";
    out << I << "%%\n";
    out << I << "\n";
    out << I << "%parser " << source_name_text(info.app_name) << "\n";
  } else {
    return 1;
  }
  return 0;
}

// Releases the internal template texts when a merge or a raw output ends, however it ends.
struct template_release {
  ~template_release() { release_internal_templates(); }
};

// Adapts the full dispatch to the scanner's command interface.
class dispatch_commands : public template_commands {
 public:
  explicit dispatch_commands(template_sources& sources) : sources_(sources) {}
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override {
    const int result = template_merge_cmd(out, command, args, indent, sources_);
    std::vector<std::string>& unhandled = sources_.unhandled;
    const std::vector<std::string>& markers = sources_.section_markers;
    if (result != 0 && std::find(markers.begin(), markers.end(), command) != markers.end() &&
        std::find(unhandled.begin(), unhandled.end(), command) == unhandled.end())
      unhandled.push_back(command);
    return result;
  }

 private:
  template_sources& sources_;
};

// The scanner's working state over one template, held whole (a stream is read whole first, so
// that a read error leaves it bad, as the merge checks). A line is a marker line when the marker
// text follows the blanks and tabs it starts with; every other line is copied as it stands, so
// the text between two marker lines goes out as one run.
class template_scanner {
 public:
  template_scanner(const char* begin, const char* end, std::ostream& out, template_commands& commands,
                   const grammar_names& names)
      : begin_(begin), end_(end), out_(out), commands_(commands), names_(names) {}

  void run() {
    const std::size_t marker_size = std::strlen(marker_text);
    const char* copied = begin_;  // written up to here; always a line start or a line feed
    const char* from = begin_;    // where the next search for the marker starts
    while (from != end_) {
      const char* hit = find_marker(from, marker_size);
      if (!hit) break;
      // The line's start: after the last line feed before the marker, or where the copy stands
      // (the first line, or the line after a dropped marker line).
      const char* line = hit;
      while (line != copied && line[-1] != '\n') --line;
      bool blanks = true;
      for (const char* c = line; c != hit && blanks; ++c) blanks = *c == ' ' || *c == '\t';
      if (!blanks) {
        from = hit + 1;
        continue;
      }
      out_.write(copied, line - copied);
      indent_.assign(line, hit);
      matched_.assign(marker_text, marker_size);
      at_ = hit + marker_size;
      marker_line();
      copied = from = at_;
    }
    out_.write(copied, end_ - copied);
  }

 private:
  const char* find_marker(const char* from, std::size_t marker_size) const {
    const char first = marker_text[0];
    while (static_cast<std::size_t>(end_ - from) >= marker_size) {
      const void* found = std::memchr(from, first, static_cast<std::size_t>(end_ - from) - marker_size + 1);
      if (!found) return nullptr;
      const char* at = static_cast<const char*>(found);
      if (std::memcmp(at, marker_text, marker_size) == 0) return at;
      from = at + 1;
    }
    return nullptr;
  }

  // Reads the rest of a marker line from the character after the marker, runs the command
  // and stops at the character that ended the line (a line feed, or the end of the template).
  // A marker whose argument is the word "optional" and that nothing answers leaves no line at
  // all: its line feed goes too.
  void marker_line() {
    const auto run_of = [this](auto more) {
      const char* from = at_;
      while (at_ != end_ && more(*at_)) ++at_;
      return std::string(from, at_);
    };
    const std::string gap1 = run_of([](char c) { return c == ' '; });
    const std::string command = run_of([](char c) { return c != ' ' && c != '\n' && c != '\r'; });
    const std::string gap2 = run_of([](char c) { return c == ' '; });
    std::string args = run_of([](char c) { return c != '\n'; });
    substitute_template_args(args, names_for_command(names_, command));
    if (commands_.run(out_, command, args, indent_) != 0) {
      if (args == "optional") {
        if (at_ != end_) ++at_;  // the line feed
      } else {
        out_ << indent_ << matched_ << gap1 << command << gap2 << args;
      }
    }
  }

  const char* const begin_;
  const char* const end_;
  std::ostream& out_;
  template_commands& commands_;
  const grammar_names& names_;
  const char* at_ = nullptr;
  std::string indent_;
  std::string matched_;
};

// The whole of a stream, read in blocks (a template is mostly small: no large block is
// allocated and cleared ahead).
std::string read_whole(std::istream& in) {
  char block[1u << 14];
  std::string text;
  for (;;) {
    in.read(block, static_cast<std::streamsize>(sizeof block));
    text.append(block, static_cast<std::size_t>(in.gcount()));
    if (static_cast<std::size_t>(in.gcount()) < sizeof block) break;
  }
  return text;
}

}  // namespace

// ---- internal templates

std::optional<std::string> file_extension(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return file_name.substr(dot + 1);
}

std::optional<std::string> find_internal_template(const std::string& name,
                                                  const std::optional<std::string>& extension) {
  if (!name.empty() && name != "default") return name;
  if (!extension) return name;
  for (const internal_template_entry& row : internal_templates())
    if (row.is_default && *extension == row.extension) return std::string(row.name);
  return std::nullopt;
}

namespace {

// The embedded bytes of an internal template, without a copy; no data for an unknown name.
std::string_view internal_template_bytes(const std::string& name) {
  const char* canonical = canonical_template_name(name);
  if (!canonical) return {};
  for (std::size_t i = 0; i < embedded_template_count; ++i)
    if (std::strcmp(embedded_templates[i].name, canonical) == 0)
      return {reinterpret_cast<const char*>(embedded_templates[i].data), embedded_templates[i].size};
  return {};
}

}  // namespace

const std::string* internal_template_text(const std::string& name) {
  const char* canonical = canonical_template_name(name);
  if (!canonical) return nullptr;
  std::vector<template_slot>& slots = template_slots();
  for (std::size_t i = 0; i < embedded_template_count; ++i) {
    if (std::string(embedded_templates[i].name) != canonical) continue;
    template_slot& slot = slots[i];
    if (!slot.filled) {
      slot.text.assign(reinterpret_cast<const char*>(embedded_templates[i].data), embedded_templates[i].size);
      slot.filled = true;
    }
    return &slot.text;
  }
  return nullptr;
}

void release_internal_templates() {
  for (template_slot& slot : template_slots()) {
    slot.filled = false;
    std::string().swap(slot.text);
  }
}

// ---- output information

std::string fold_path_separators(const std::string& path) {
  std::string out;
  bool in_run = false;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!in_run) out += '/';
      in_run = true;
    } else {
      out += c;
      in_run = false;
    }
  }
  return out;
}

output_info prepare_output_info(const grammar_names& names, const std::string& build_stamp,
                                const std::string& command_line) {
  output_info info;
  info.app_name = names.base_name;
  info.kelp_version = strf("%s: Version: %s %d bit, Compiled: %s", app.name, app.version,
                           static_cast<int>(sizeof(void*) * 8), build_stamp.c_str());
  info.file_source = fold_path_separators(names.file_name);
  const platform::local_time& t = creation_time();
  info.file_created = strf("%02d/%02d/%04d at %02d:%02d.%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
  info.app_created = strf("%02d/%02d/%04d", t.day, t.month, t.year);
  info.command_line = command_line;
  return info;
}

// ---- files

void generated_files::add(const std::string& name, std::string content) {
  files_.emplace_back(name, std::move(content));
}

namespace {

// The real path of a file that may not exist yet: its directory's real path and its name.
// Empty when the directory can't be resolved (staging the file then fails with the reason).
std::string resolved_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer)) return buffer;
  const std::size_t cut = path.find_last_of('/');
  const std::string directory = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  if (!::realpath(directory.c_str(), buffer)) return std::string();
  return std::string(buffer) + "/" + (cut == std::string::npos ? path : path.substr(cut + 1));
}

bool is_inside(const std::string& path, const std::string& directory) {
  if (directory.empty()) return false;
  if (directory == "/") return true;
  return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
         path[directory.size()] == '/';
}

// A marker's data file must land in the output's directory or the grammar's (or below them),
// unless the run allows any path.
void check_data_file_path(const std::string& name, const std::string& output_file, const template_sources& sources) {
  if (sources.allow_any_data_path) return;
  const std::string resolved = resolved_path(name);
  if (resolved.empty()) return;
  for (const std::string& directory : {dirname(output_file), sources.names.dir, sources.names.data_dir}) {
    if (directory.empty()) continue;
    char buffer[PATH_MAX];
    if (::realpath(directory.c_str(), buffer) && is_inside(resolved, buffer)) return;
  }
  throw_exception("template data file outside the output's and the grammar's directories: %s "
                  "(--allow-template-paths allows it)", name.c_str());
}

}  // namespace

// ---- commands

void substitute_template_args(std::string& args, const grammar_names& names) {
  replace_all(args, "$name", names.base_name);
  replace_all(args, "$dir", names.dir);
  replace_all(args, "$filename", names.file_name);
}

grammar_names names_for_command(const grammar_names& names, const std::string& command) {
  if (command.compare(0, 5, "joos_") != 0 || names.data_dir.empty()) return names;
  grammar_names data = names;
  data.dir = names.data_dir;
  return data;
}

int template_merge_cmd(std::ostream& out, const std::string& command, const std::string& args,
                       const std::string& indent, template_sources& sources) {
  DEBUG_PRINTF_IF(sources.debug != 0, "cmd = \"%s\", args = \"%s\", indent = \"%s\"\n", command.c_str(), args.c_str(), indent.c_str());
  if (run_info_command(out, command, indent, sources.info) == 0) return 0;
  for (template_commands* section : sources.sections)
    if (section && section->run(out, command, args, indent) == 0) return 0;
  if (sources.code_blocks) {
    for (const code_block* block : *sources.code_blocks) {
      if (block->tag != command) continue;
      write_indented_code(out, indent, block->code);
      return 0;
    }
  }
  return 1;
}

int merge_template_text(const char* begin, const char* end, std::ostream& out, template_commands& commands,
                        const grammar_names& names) {
  template_scanner(begin, end, out, commands, names).run();
  return 0;
}

int merge_template_stream(std::istream& in, std::ostream& out, template_commands& commands,
                          const grammar_names& names) {
  const std::string text = read_whole(in);
  return merge_template_text(text.data(), text.data() + text.size(), out, commands, names);
}

int merge_template_stream(std::istream& in, std::ostream& out, template_sources& sources) {
  dispatch_commands commands(sources);
  return merge_template_stream(in, out, commands, sources.names);
}

int template_merge(const std::string& template_file, const std::string& internal_name,
                   const std::string& output_file, template_sources& sources,
                   const std::string& build_stamp, const std::string& command_line) {
  if (output_file.empty()) return 0;
  const std::optional<std::string> extension = file_extension(output_file);
  const template_release release;

  // The template's text: a file's is read whole once the output is staged, an internal one's
  // embedded bytes are taken as they stand.
  std::ifstream template_stream;
  std::string_view text;
  if (!template_file.empty()) {
    template_stream = infilestream(template_file, std::ios::in | std::ios::binary);
    if (!template_stream.good()) throw_exception("%s", fileerror().c_str());
    print("%s: using template file: %s\n", app.name, template_file.c_str());
  } else {
    const std::optional<std::string> resolved = find_internal_template(internal_name, extension);
    if (!resolved) throw_exception("can't find an output template for file type: %s", extension->c_str());
    text = internal_template_bytes(*resolved);
    if (text.data() == nullptr) throw_exception("unknown internal template %s", internal_name.c_str());
    print("%s: using internal template: ", app.name);
    print_text(internal_name.empty() ? "default" : internal_name);
    if (internal_name != *resolved) print(" (%s)", resolved->c_str());
    print_text("\n");
    // The classic template carries a parse loop of its own, which stops at the first error.
    if (*resolved == "classic" && sources.code_blocks)
      for (const code_block* block : *sources.code_blocks)
        if (block->tag == "kelp_error") {
          print("%s: the classic template has no error recovery (kelp_error): use vogue or sienna\n", app.name);
          print("%s: output file not written: %s\n", app.name, output_file.c_str());
          return 1;
        }
  }

  sources.info = prepare_output_info(sources.names, build_stamp, command_line);
  // Rendered straight into a staged file; the output and the data files of its markers take
  // their names together, only when every section and file was written: a failed or cut-off
  // merge leaves the old files as they were, and a large output is never held whole.
  staged_output_set outputs;
  staged_output_file& rendered = outputs.add(output_file);
  if (!rendered.good()) throw_exception("%s", fileerror().c_str());
  std::string file_text;
  if (!template_file.empty()) {
    file_text = read_whole(template_stream);
    // A template that opens but can't be read (a directory, a read error) must not pass for
    // an empty template.
    if (template_stream.bad()) throw_exception("can't read template file %s", template_file.c_str());
    text = file_text;
  }
  dispatch_commands commands(sources);
  const int result =
      merge_template_text(text.data(), text.data() + text.size(), rendered.stream(), commands, sources.names);
  if (!sources.unhandled.empty()) {
    // An output with sections left out is no output: the staged file goes away unwritten.
    for (const std::string& command : sources.unhandled)
      print("%s: no section writer handles the template marker: %s\n", app.name, command.c_str());
    print("%s: output file not written: %s\n", app.name, output_file.c_str());
    return 1;
  }
  for (const auto& file : sources.files.files()) {
    check_data_file_path(file.first, output_file, sources);
    staged_output_file& data = outputs.add(file.first);
    if (!data.good()) throw_exception("%s", fileerror().c_str());
    data.stream().write(file.second.data(), static_cast<std::streamsize>(file.second.size()));
  }
  if (!outputs.commit()) throw_exception("%s", fileerror().c_str());

  print("%s: output file is: %s\n", app.name, output_file.c_str());
  print_text("\n");
  return result;
}

int output_template(const std::string& name, const std::string& output_file) {
  const template_release release;
  const std::string* text = internal_template_text(name);
  if (!text) throw_exception("unknown internal template %s", name.c_str());
  if (output_file.empty()) {
    print_text(*text);
    return 0;
  }
  staged_output_file out(output_file);
  if (!out.good()) throw_exception("%s", fileerror().c_str());
  out.stream().write(text->data(), static_cast<std::streamsize>(text->size()));
  if (!out.commit()) throw_exception("%s", fileerror().c_str());
  return 0;
}
