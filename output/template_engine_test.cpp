/*
 * Drives the template engine from its scanner up to whole output files. The scanner tests run
 * short templates through in-memory streams with a recording command set, and the dispatch test
 * calls single commands with hand-filled sources. The file tests run whole merges in the temporary
 * directory and compare the printed messages, the files written and what a failed merge leaves
 * behind. The last tests pin the marker lines of the embedded templates, so a changed template or
 * marker name has to be changed here as well. Expected texts are compared byte for byte, including
 * carriage returns and the line feeds kept from marker lines.
 */
#include "output/template_engine.h"
#include "output/section_writers.h"
#include "output/template_data.h"
#include "output/template_table.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/diagnostics.h"

namespace {

// Knows "sec" (writes indent + "SECTION[args]\n") and "quiet" (writes nothing).
class fake_commands : public template_commands {
 public:
  // The call is recorded before the command is looked at, so refused commands appear in seen as
  // well. Returning 1 without writing is what lets the scanner keep the marker line.
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override {
    seen.push_back(command + "|" + args + "|" + indent);
    if (command == "sec") {
      out << indent << "SECTION[" << args << "]\n";
      return 0;
    }
    // Handled but silent: the marker text disappears and only its own line feed remains, which is
    // why the scanner test expects an empty line for it.
    if (command == "quiet") return 0;
    return 1;
  }
  // One entry per call as command|args|indent, with the args as the scanner passed them on, that
  // is after substitution. Entries pile up over the life of the object.
  std::vector<std::string> seen;
};

// With these names $dir/$name.x becomes gram/calc.x. data_dir stays empty, so joos_ markers fall
// back to the same gram directory.
grammar_names calc_names() { return {"calc", "gram", "gram/calc.bnf"}; }

// Uses the scanner overload that takes a bare command set, so neither the one-line commands nor
// code blocks can answer a marker here.
std::string merge(const std::string& text, fake_commands& commands) {
  std::istringstream in(text);
  std::ostringstream out;
  EXPECT_EQ(merge_template_stream(in, out, commands, calc_names()), 0);
  return out.str();
}

// Binary mode keeps line ends as written. A file that can't be opened reads as an empty string, so
// the tests check for a missing file through the stream state instead.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(template_scanner, lines_and_markers) {
  struct row { const char* name; std::string in, out; };
  // A handled marker loses its text but keeps its line feed. For "x\n// >>>> kelp sec\ny\n" the
  // section writes "SECTION[]\n" and the kept line feed follows, which gives the empty line before
  // y. An unanswered marker stays with its indent and spacing, though its variables are already
  // replaced. With the word optional as its args, an unanswered line goes altogether, line feed
  // included. A carriage return ends the command word and becomes part of the args, so CRLF
  // templates hand "\r" to the section.
  const row rows[] = {
      {"plain lines copied", "a\nb\n", "a\nb\n"},
      {"handled marker replaced, its line feed kept", "x\n// >>>> kelp sec\ny\n", "x\nSECTION[]\n\ny\n"},
      {"indent by blanks and tabs", " \t// >>>> kelp sec a b\n", " \tSECTION[a b]\n\n"},
      {"two blanks after the slashes", "//  >>>> kelp sec\n", "//  >>>> kelp sec\n"},
      {"marker not at line start", "x // >>>> kelp sec\n", "x // >>>> kelp sec\n"},
      {"gaps of several blanks", "// >>>> kelp   sec   args  \n", "SECTION[args  ]\n\n"},
      {"unknown command left in place", "  // >>>> kelp nothing  x\n", "  // >>>> kelp nothing  x\n"},
      {"unknown command after substitution", "// >>>> kelp kelp_global $dir/$name.x $filename\n",
       "// >>>> kelp kelp_global gram/calc.x gram/calc.bnf\n"},
      {"template starting with a line feed", "\nx\n", "\nx\n"},
      {"template starting with blanks and a line feed", "  \nx\n", "  \nx\n"},
      {"last line without line feed", "a\nb", "a\nb"},
      {"marker on the last line without line feed", "a\n// >>>> kelp sec", "a\nSECTION[]\n"},
      {"quiet command leaves an empty line", "// >>>> kelp quiet $name\nz\n", "\nz\n"},
      {"carriage returns copied", "a\r\n\r\n", "a\r\n\r\n"},
      {"carriage return goes into the args", "// >>>> kelp sec x\r\n", "SECTION[x\r]\n\n"},
      {"carriage return ends the command", "// >>>> kelp sec\r\n", "SECTION[\r]\n\n"},
      {"unknown command with carriage return", "// >>>> kelp zz\r\n", "// >>>> kelp zz\r\n"},
      {"partial marker then text", "// >>>> kel\n", "// >>>> kel\n"},
      {"partial marker at end of input kept", "a\n  // >>", "a\n  // >>"},
      {"blank-only last line kept", "a\n \t", "a\n \t"},
      {"empty template", "", ""},
      {"slash lines", "/\n//\n", "/\n//\n"},
      {"marker text inside a line, then a marker line", "x // >>>> kelp sec\n  // >>>> kelp sec b\n",
       "x // >>>> kelp sec\n  SECTION[b]\n\n"},
      {"optional line dropped, then a marker line", "a\n // >>>> kelp zz optional\n\t// >>>> kelp sec\n",
       "a\n\tSECTION[]\n\n"},
      {"carriage return before the marker", "\r// >>>> kelp sec\n", "\r// >>>> kelp sec\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh command set per row keeps the recorded calls of one row out of the next.
    fake_commands commands;
    EXPECT_EQ(merge(r.in, commands), r.out);
  }
}

// A template longer than the scanner reads at a time, with markers everywhere in it and one
// on its last line: the lines come out in order, each marker replaced where it stands.
TEST(template_scanner, long_template) {
  std::string in, expected;
  for (int i = 0; i < 20000; ++i) {
    // Lines whose number divides by 7 are shorter, so line starts and markers don't fall at
    // regular offsets in the input.
    const std::string text = "line " + std::to_string(i) + (i % 7 ? " text\n" : "\n");
    // Gives 21 markers, at 0, 997 and so on up to 19940, each standing just before the plain line
    // of the same number.
    if (i % 997 == 0) {
      in += "  // >>>> kelp sec " + std::to_string(i) + "\n";
      // Two line feeds: the first comes from the section, the second is the marker line's own.
      expected += "  SECTION[" + std::to_string(i) + "]\n\n";
    }
    in += text;
    expected += text;
  }
  in += "// >>>> kelp sec end";
  // The last marker has no line feed of its own, so only the section's remains.
  expected += "SECTION[end]\n";
  // Guards the purpose of the test: if the generated lines were shortened, the input might fit
  // into a single read and prove nothing about markers that cross a boundary.
  ASSERT_GT(in.size(), 200000u);
  fake_commands commands;
  EXPECT_EQ(merge(in, commands), expected);
}

TEST(template_scanner, command_sees_indent_and_substituted_args) {
  fake_commands commands;
  // Three marker-like lines but two calls: "// >>>> kelp " with its trailing blank is a marker
  // with an empty command, while "// >>>> kelp" without the blank is plain text and reaches no
  // command.
  merge("\t // >>>> kelp joos_x $dir/$name.x.joos.dat\n// >>>> kelp \n// >>>> kelp\n", commands);
  // An assertion rather than an expectation, because the next lines index into the vector.
  ASSERT_EQ(commands.seen.size(), 2u);
  EXPECT_EQ(commands.seen[0], "joos_x|gram/calc.x.joos.dat|\t ");
  EXPECT_EQ(commands.seen[1], "||");
}

TEST(template_substitution, passes_in_order) {
  struct row { std::string in, out; };
  // The values hold variables themselves, so the order of the passes shows in the result. "$name"
  // becomes "n$dir" in the first pass and "nD" in the second; were $dir replaced first, "n$dir"
  // would remain. Nothing runs after the $filename pass, so the "$name" it inserts stays.
  const grammar_names names{"n$dir", "D", "F$name"};
  const row rows[] = {
      {"$name", "nD"},             // the first pass's insertion is rescanned by the second
      {"$filename", "F$name"},     // $filename keeps its $name: the first pass does not match it
      {"$dir$dir", "DD"},
      {"$nam $ $di", "$nam $ $di"},
  };
  for (const row& r : rows) {
    std::string args = r.in;
    substitute_template_args(args, names);
    EXPECT_EQ(args, r.out) << r.in;
  }
}

TEST(template_choice, find_internal_template) {
  struct row { std::string name; std::optional<std::string> ext; std::optional<std::string> result; };
  // An empty name and "default" both ask for the extension's default. No result means the
  // extension has no default, whereas a missing extension returns the name itself, even an empty
  // one. Other names aren't checked at this stage: "Vogue" passes here and fails only when its
  // text is looked up.
  const row rows[] = {
      {"", std::string("cpp"), std::string("vogue")},
      {"default", std::string("java"), std::string("juke")},
      {"", std::string("cup"), std::string("cup")},
      {"", std::string("gv"), std::string("graphviz")},
      {"", std::string("CPP"), std::nullopt},
      {"", std::string("txt"), std::nullopt},
      {"", std::nullopt, std::string("")},
      {"default", std::nullopt, std::string("default")},
      {"vogue", std::string("h"), std::string("vogue")},
      {"Vogue", std::string("cpp"), std::string("Vogue")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name + "." + r.ext.value_or("<none>"));
    EXPECT_EQ(find_internal_template(r.name, r.ext), r.result);
  }
  EXPECT_EQ(file_extension("a.b.cpp"), std::optional<std::string>("cpp"));
  EXPECT_EQ(file_extension("parser"), std::nullopt);
  // A trailing dot gives an empty extension, which is distinct from having none: the first is
  // looked up in the table of defaults, the second returns the given name.
  EXPECT_EQ(file_extension("parser."), std::optional<std::string>(""));
}

// The template table and the embedded texts name the same templates, and no two writers declare
// one marker (the first would answer it, the second never).
TEST(template_choice, one_list_of_templates_and_markers) {
  std::vector<std::string> rows;
  for (const internal_template_entry& row : internal_templates()) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(internal_template_text(row.name), nullptr);
    rows.emplace_back(row.name);
  }
  std::vector<std::string> embedded;
  for (std::size_t i = 0; i < embedded_template_count; ++i) embedded.emplace_back(embedded_templates[i].name);
  std::sort(rows.begin(), rows.end());
  // Only the table's names were sorted, so this also requires the embedded texts to be stored in
  // ascending order of name.
  EXPECT_EQ(embedded, rows);
  std::vector<std::string> markers = section_markers();
  // Sorting brings equal markers together, which adjacent_find needs in order to see a duplicate
  // declared by two different writers.
  std::sort(markers.begin(), markers.end());
  EXPECT_EQ(std::adjacent_find(markers.begin(), markers.end()), markers.end());
}

TEST(template_choice, text_lookup_and_aliases) {
  ASSERT_NE(internal_template_text("cup"), nullptr);
  EXPECT_EQ(*internal_template_text("cup"), *internal_template_text("copper"));
  ASSERT_NE(internal_template_text("gv"), nullptr);
  EXPECT_EQ(*internal_template_text("gv"), *internal_template_text("graphviz"));
  EXPECT_EQ(internal_template_text("Vogue"), nullptr);
  // "default" is a request to choose, not a template: find_internal_template has to turn it into a
  // real name before the text is fetched.
  EXPECT_EQ(internal_template_text("default"), nullptr);
  EXPECT_EQ(internal_template_text(""), nullptr);
  // A copy, not a pointer: the release on the next line ends the life of the stored text. The
  // lookup after it shows that the texts can be fetched again.
  const std::string cup = *internal_template_text("cup");
  release_internal_templates();
  EXPECT_EQ(*internal_template_text("copper"), cup);
  EXPECT_EQ(cup.back(), '\n');
}

TEST(template_output_info, texts) {
  // Unescaped, the file name is a\\b//c/\d.bnf. Its three separator runs, two backslashes, two
  // slashes and a mixed pair, each fold to one slash.
  const output_info info = prepare_output_info({"calc", ".", "a\\\\b//c/\\d.bnf"}, "Dec 18 2026 at 10:00:00", "kelp x");
  EXPECT_EQ(info.app_name, "calc");
  EXPECT_EQ(info.file_source, "a/b/c/d.bnf");
  EXPECT_EQ(info.kelp_version, "kelp: Version: 4.56.2.81 64 bit, Compiled: Dec 18 2026 at 10:00:00");
  EXPECT_EQ(info.app_author, "AnonymousCoder");
  // 22 is 10 for the date, 4 for " at " and 8 for hh:mm.ss. Asserted first because substr throws
  // when its start lies beyond the end of the text.
  ASSERT_EQ(info.file_created.size(), 22u);
  EXPECT_EQ(info.file_created.substr(0, 10), info.app_created);
  EXPECT_EQ(info.file_created.substr(10, 4), " at ");
  // One clock reading per process.
  EXPECT_EQ(prepare_output_info({}, "", "").file_created, info.file_created);
}

TEST(template_dispatch, one_line_commands_sections_and_code_blocks) {
  template_sources sources;
  // Set by hand because template_merge_cmd only reads info; filling it is the job of
  // template_merge. app_author and joos_file_extension keep their defaults, which the rows below
  // expect.
  sources.info.app_name = "calc";
  sources.info.app_created = "01/02/2026";
  sources.info.command_line = "kelp calc.bnf -o calc.cpp";
  fake_commands section;
  // The list holds plain pointers, so the command set has to outlive the merge calls.
  sources.sections.push_back(&section);
  code_block_list blocks;
  add_code_block(blocks, "kelp_global", "{\nint a;\nint b;\n}");
  // A second block with the same tag: the row for kelp_global expects the text of the first one
  // only.
  add_code_block(blocks, "kelp_global", "{\nsecond\n}");
  // The section set is asked before the code blocks, so this text must not show up for the command
  // sec.
  add_code_block(blocks, "sec", "{\nshadowed\n}");
  sources.code_blocks = &blocks;
  struct row { const char* command; std::string out; int result; };
  // The indent goes in front of each written line, empty ones included, as cup_preamble shows with
  // its "\t\n" lines. A code block is written without its brace lines: "{\nint a;\nint b;\n}"
  // gives two indented lines. The last two rows find nothing, one for lack of a block and one
  // because command names are case-sensitive; both return 1 and write nothing.
  const row rows[] = {
      {"cpp_bnf_name", "\t#define APP_NAME \"calc\"\n", 0},
      {"cpp_bnf_created", "\t#define APP_CREATED \"01/02/2026\"\n", 0},
      {"cpp_gen_author", "\t#define APP_AUTHOR \"AnonymousCoder\"\n", 0},
      {"java_command_line", "\t// command line: kelp calc.bnf -o calc.cpp\n", 0},
      {"java_bnf_name", "\tpublic static final String name = \"calc\";\n", 0},
      {"java_main_class", "\tclass calc\n", 0},
      {"joos_file_extension", "\tpublic static final String joos_file_extension = \"joos.dat\";\n", 0},
      {"cup_preamble", "\tpackage calc;\n\t\n\t%%\n\t\n\t%parser calc\n", 0},
      {"sec", "\tSECTION[a]\n", 0},
      {"kelp_global", "\tint a;\n\tint b;\n", 0},
      {"kelp_include", "", 1},
      {"CPP_BNF_NAME", "", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    std::ostringstream out;
    EXPECT_EQ(template_merge_cmd(out, r.command, "a", "\t", sources), r.result);
    EXPECT_EQ(out.str(), r.out);
  }
}

class template_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // File names are appended to this directly, so it has to end with a separator.
    dir_ = ::testing::TempDir();
    // One file per test: ctest runs the tests of this fixture in parallel processes.
    out_ = dir_ + "kelp_template_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // A file left by an aborted earlier run would spoil the checks that a failed merge creates no
    // output.
    std::remove(out_.c_str());
  }
  // Covers out_ alone; templates, links and data files are removed by the tests that create them.
  void TearDown() override { std::remove(out_.c_str()); }
  // Returns the text printed to standard output, followed by "error: " and the message when the
  // merge throws. The return value of template_merge is dropped, so a test that needs it calls the
  // function directly.
  std::string run_merge(const std::string& template_file, const std::string& name, const std::string& out,
                        template_sources& sources) {
    testing::internal::CaptureStdout();
    try {
      template_merge(template_file, name, out, sources, "stamp", "cmd");
    } catch (const app_exception& e) {
      // The capture has to end on this path too, since GoogleTest allows only one capture of
      // standard output at a time.
      const std::string printed = testing::internal::GetCapturedStdout();
      // Keeps the message up to its first CRLF. Without one, find returns npos and substr keeps
      // the whole message.
      return printed + "error: " + e.s.substr(0, e.s.find("\r\n"));
    }
    return testing::internal::GetCapturedStdout();
  }
  // A staged file of out_ left in its directory (NAME.kelp-partial.PID.XXXXXX).
  bool staged_file_left() const {
    // Matches on the part of the name before the process id and random suffix, which the test
    // can't predict.
    const std::string prefix = out_.substr(dir_.size()) + ".kelp-partial";
    DIR* dir = ::opendir(dir_.c_str());
    bool found = false;
    // A null directory makes the condition null at once, so the loop is skipped and the result is
    // false.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
      if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0) found = true;
    if (dir) ::closedir(dir);
    return found;
  }
  std::string dir_, out_;
};

TEST_F(template_files, messages_of_template_choice) {
  struct row { std::string file, name, out, printed; };
  const std::string o = out_;
  // The printed texts also pin the order of the steps. An unknown name or unreadable template
  // fails before anything is announced, while a missing output directory shows up only after the
  // template line, once the template has been chosen. Without a dot in the output name the empty
  // name itself is looked up, hence the message that ends in a blank.
  const row rows[] = {
      {"", "", "", ""},
      {"", "", dir_ + "x.cup", "kelp: using internal template: default (cup)\nkelp: output file is: " + dir_ + "x.cup\n\n"},
      {"", "copper", o, "kelp: using internal template: copper\nkelp: output file is: " + o + "\n\n"},
      {"", "cup", o, "kelp: using internal template: cup\nkelp: output file is: " + o + "\n\n"},
      {"", "", dir_ + "x.txt", "error: can't find an output template for file type: txt"},
      {"", "", dir_ + "nodot", "error: unknown internal template "},
      {"", "Vogue", o, "error: unknown internal template Vogue"},
      {"", "default", dir_ + "nodot", "error: unknown internal template default"},
      {dir_ + "missing.tmpl", "", o, "error: can't open " + dir_ + "missing.tmpl (No such file or directory)"},
      {"", "cup", dir_ + "no/such/dir/x.cup", "kelp: using internal template: cup\nerror: can't open " + dir_ + "no/such/dir/x.cup (No such file or directory)"},
  };
  // Every marker answered (with nothing), so that only the choice of the template shows.
  class answers_all : public template_commands {
   public:
    int run(std::ostream&, const std::string&, const std::string&, const std::string&) override { return 0; }
  } all;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name + " -> " + r.out);
    template_sources sources;
    sources.sections.push_back(&all);
    EXPECT_EQ(run_merge(r.file, r.name, r.out, sources), r.printed);
  }
  // Of the rows that succeed, this is the only one that writes somewhere other than out_, so
  // TearDown would miss it.
  std::remove((dir_ + "x.cup").c_str());
}

// Section markers that no writer answers fail the merge by name, and nothing is written; a
// marker with any other word is a comment and stays.
TEST_F(template_files, unhandled_section_markers_fail_the_merge) {
  const std::string tmpl = dir_ + "kelp_template_unhandled.tmpl";
  {
    std::ofstream t(tmpl, std::ios::binary);
    // cup_lex stands twice but is reported once, at its first place. kelp_global has no code block
    // here and isn't a section marker, so it counts as a comment and causes no failure.
    t << "// >>>> kelp cup_lex\n// >>>> kelp kelp_global\n// >>>> kelp cpp_tokens\n// >>>> kelp cup_lex\n"
         "// >>>> kelp graphviz_states\n";
  }
  class cpp_only : public template_commands {
   public:
    // Answers one marker successfully, so the merge has already produced text when it fails; that
    // text must not reach the output either.
    int run(std::ostream& out, const std::string& command, const std::string&, const std::string&) override {
      if (command != "cpp_tokens") return 1;
      out << "tokens";
      return 0;
    }
  } cpp;
  template_sources sources;
  sources.sections.push_back(&cpp);
  // This list is what makes an unanswered word an error. Left empty, as in the next test, such
  // markers are treated as comments and the merge succeeds.
  sources.section_markers = section_markers();
  testing::internal::CaptureStdout();
  // Called directly rather than through run_merge, because this failure is reported by the return
  // value and not by an exception.
  EXPECT_EQ(template_merge(tmpl, "", out_, sources, "stamp", "cmd"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "kelp: using template file: " + tmpl + "\n"
            "kelp: no section writer handles the template marker: cup_lex\n"
            "kelp: no section writer handles the template marker: graphviz_states\n"
            "kelp: output file not written: " + out_ + "\n");
  EXPECT_EQ(sources.unhandled, (std::vector<std::string>{"cup_lex", "graphviz_states"}));
  EXPECT_FALSE(std::ifstream(out_).good());
  EXPECT_FALSE(staged_file_left());
  std::remove(tmpl.c_str());
}

TEST_F(template_files, merge_writes_the_file_whole_and_only_on_success) {
  const std::string tmpl = dir_ + "kelp_template_test.tmpl";
  {
    std::ofstream t(tmpl, std::ios::binary);
    // Mixes a CRLF line, an indented marker with a variable, a marker that only the failing set
    // reacts to, and a last line without line feed.
    t << "head\r\n  // >>>> kelp sec $name\n// >>>> kelp boom\ntail";
  }
  class failing : public template_commands {
   public:
    int run(std::ostream&, const std::string& command, const std::string&, const std::string&) override {
      if (command == "boom") throw_exception("boom");
      return 1;
    }
  };
  fake_commands good;
  template_sources sources;
  sources.names = calc_names();
  sources.sections.push_back(&good);
  // Placed in the output's own directory, one of the places where data files may go while
  // allow_any_data_path is false.
  sources.files.add(dir_ + "kelp_template_test.dat", "data");
  EXPECT_EQ(run_merge(tmpl, "", out_, sources),
            "kelp: using template file: " + tmpl + "\nkelp: output file is: " + out_ + "\n\n");
  // "boom" is unknown to this command set and section_markers is empty, so its line is copied as a
  // comment.
  EXPECT_EQ(read_file(out_), "head\r\n  SECTION[calc]\n\n// >>>> kelp boom\ntail");
  EXPECT_EQ(read_file(dir_ + "kelp_template_test.dat"), "data");
  std::remove((dir_ + "kelp_template_test.dat").c_str());

  // The output of the first merge has to go, or the check below couldn't tell whether the failing
  // merge had written a file.
  std::remove(out_.c_str());
  failing bad;
  template_sources failing_sources;
  failing_sources.sections.push_back(&bad);
  // The "output file is" line is absent: it belongs to a merge that has succeeded.
  EXPECT_EQ(run_merge(tmpl, "", out_, failing_sources), "kelp: using template file: " + tmpl + "\nerror: boom");
  EXPECT_FALSE(std::ifstream(out_).good());
  std::remove(tmpl.c_str());
}

// A merge replaces an existing output as rename does: the name then stands for a new file (a
// hard link to the old one keeps the old text; a symbolic link is followed and its target
// replaced, the link staying), no staged file stays behind, and a merge that fails leaves the
// old output as it was. An output name that is a directory fails.
TEST_F(template_files, merge_replaces_an_existing_output) {
  const std::string tmpl = dir_ + "kelp_template_replace.tmpl";
  {
    std::ofstream t(tmpl, std::ios::binary);
    t << "head\n// >>>> kelp sec\n";
  }
  fake_commands good;
  template_sources sources;
  sources.sections.push_back(&good);
  const std::string link = out_ + ".link", target = out_ + ".target";
  const std::string expected = "head\nSECTION[]\n\n";
  {
    std::ofstream old(out_, std::ios::binary);
    old << "old output";
  }
  // A second name for the old file. Had the merge written into the existing file, the new text
  // would be readable through this link as well.
  ASSERT_EQ(::link(out_.c_str(), link.c_str()), 0);
  EXPECT_EQ(run_merge(tmpl, "", out_, sources), "kelp: using template file: " + tmpl + "\nkelp: output file is: " + out_ + "\n\n");
  EXPECT_EQ(read_file(out_), expected);
  EXPECT_EQ(read_file(link), "old output");
  EXPECT_FALSE(staged_file_left());

  class failing : public template_commands {
   public:
    int run(std::ostream& out, const std::string&, const std::string&, const std::string&) override {
      // A large section precedes the exception, so the merge fails with much output already
      // produced and has to discard it.
      out << std::string(100000, 'x');
      throw_exception("boom");
    }
  } bad;
  template_sources failing_sources;
  failing_sources.sections.push_back(&bad);
  EXPECT_EQ(run_merge(tmpl, "", out_, failing_sources), "kelp: using template file: " + tmpl + "\nerror: boom");
  // The text from the earlier successful merge must still be there, which shows that the failed
  // one touched only its staged file.
  EXPECT_EQ(read_file(out_), expected);
  EXPECT_FALSE(staged_file_left());

  std::remove(out_.c_str());
  {
    std::ofstream t(target, std::ios::binary);
    t << "target";
  }
  ASSERT_EQ(::symlink(target.c_str(), out_.c_str()), 0);
  run_merge(tmpl, "", out_, sources);
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report a regular file whether or not
  // the link survived.
  ASSERT_EQ(::lstat(out_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_file(target), expected);

  // Removes the symbolic link, not its target, and so frees the name for the directory made next.
  std::remove(out_.c_str());
  ASSERT_EQ(::mkdir(out_.c_str(), 0700), 0);
  EXPECT_EQ(run_merge(tmpl, "", out_, sources),
            "kelp: using template file: " + tmpl + "\nerror: can't open " + out_ + " (Is a directory)");
  ASSERT_EQ(::lstat(out_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_FALSE(staged_file_left());
  ::rmdir(out_.c_str());
  for (const std::string& name : {link, target, tmpl}) std::remove(name.c_str());
}

TEST_F(template_files, raw_output) {
  EXPECT_EQ(output_template("gv", out_), 0);
  const std::string text = read_file(out_);
  EXPECT_EQ(text, *internal_template_text("graphviz"));
  // The text is written without running any command, so the marker line is still there with its
  // indent.
  EXPECT_NE(text.find("    // >>>> kelp graphviz_states\n"), std::string::npos);

  testing::internal::CaptureStdout();
  EXPECT_EQ(output_template("copper", ""), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), *internal_template_text("cup"));

  // Neither name has a text of its own. "default" isn't resolved by the extension of the output
  // file here, as it would be in a merge.
  for (const char* name : {"default", "Vogue"}) {
    try {
      output_template(name, out_);
      // Reached only when no exception came, which would otherwise let the test pass unnoticed.
      ADD_FAILURE() << name;
    } catch (const app_exception& e) {
      EXPECT_EQ(e.s.substr(0, e.s.find("\r\n")), std::string("unknown internal template ") + name);
    }
  }
}

}  // namespace

namespace {

// Every internal template carries its marker lines in this order, with these indents.
TEST(internal_templates, marker_lines_in_order) {
  // Shared by the vogue and sienna rows. classic spells out its own list because it has no regex
  // tables.
  const std::vector<std::string> cpp_tables = {
      "cpp_tokens", "cpp_transition_tokens", "cpp_transition_actions", "cpp_transition_state_index",
      "cpp_reductions", "cpp_string_tokens", "cpp_regex_tokens", "cpp_input_tokens", "cpp_productions", "cpp_regex_lex"};
  // Chains marker lists in the order given, so that a row can put a shared table between its own
  // markers.
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Parentheses matter: with braces the string would be made of two characters, the code 8 and a
  // blank.
  const std::string eight(8, ' ');
  // Each entry carries its data file as args, for example "joos_productions
  // $dir/$name.productions.joos.dat". The variables stay as they are because the raw template text
  // is read, not a merge result.
  std::vector<std::string> joos;
  for (const char* t : {"app_info", "standard_tokens", "transition_tokens", "transition_actions", "transition_state_index",
                        "reductions", "string_tokens", "regex_tokens", "input_tokens", "productions",
                        "regex_lex_state_action", "regex_lex_state_match", "context_lex_state"})
    joos.push_back(std::string("joos_") + t + " $dir/$name." + t + ".joos.dat");
  const std::vector<std::string> java_tables = {
      "    java_bnf_name", "    java_tokens", "    java_transition_tokens", "    java_transition_actions",
      "    java_transition_state_index", "    java_reductions", "    java_string_tokens", "    java_regex_tokens",
      "    java_input_tokens", "    java_productions", "    java_regex_lex", "    java_context_lex_state"};
  struct row { const char* name; std::vector<std::string> markers; };
  const row rows[] = {
      {"vogue", join({{"kelp_include", "cpp_bnf_name", "cpp_gen_author", "cpp_bnf_created", "cpp_kelp_info",
                       "cpp_command_line", "cpp_bnf_source"},
                      cpp_tables,
                      {"cpp_context_lex_state", "kelp_global", "cpp_engine_tables", "cpp_semantic_reductions",
                       eight + "cpp_case_semantics"}})},
      {"sienna", join({{"kelp_include", "cpp_bnf_name", "cpp_gen_author", "cpp_bnf_created", "cpp_kelp_info"},
                       cpp_tables,
                       {"kelp_global", eight + "cpp_case_semantics"}})},
      // classic takes the grammar's kelp_include block too: without it no code segment could
      // name a helper or a header of its own.
      {"classic", {"kelp_include", "cpp_bnf_name", "cpp_gen_author", "cpp_bnf_created", "cpp_tokens", "cpp_transition_tokens",
                   "cpp_transition_actions", "cpp_transition_state_index", "cpp_reductions", "cpp_string_tokens",
                   "cpp_input_tokens", "cpp_productions", eight + "cpp_case_semantics"}},
      {"jive", join({{"kelp_include optional", "    java_bnf_name", "java_command_line", "java_bnf_source",
                      eight + "java_kelp_info"},
                     java_tables,
                     {"    kelp_global optional", std::string(12, ' ') + "java_case_semantics", "java_main_class"}})},
      {"juke", join({{"kelp_include optional", "    java_bnf_name", "java_command_line", "java_bnf_source",
                      eight + "java_kelp_info", "    joos_file_extension", "    java_bnf_name", "    java_tokens",
                      "    kelp_global optional", std::string(12, ' ') + "java_case_semantics", "java_main_class"},
                     joos})},
      {"cup", {"cup_preamble", "cup_lex", "cup_cf"}},
      {"graphviz", {"    graphviz_states", "    graphviz_shift_transitions", "    graphviz_reductions",
                    "    graphviz_reduce_transitions"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string* text = internal_template_text(r.name);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->back(), '\n');
    std::vector<std::string> markers;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t at = line.find("// >>>> kelp ");
      // Accepts what the scanner would: a marker preceded by nothing but blanks and tabs. The npos
      // test must come first, since on a blank line both searches give npos and compare equal.
      if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
      // Drops the 13 characters of "// >>>> kelp " and joins the indent to the command, so a
      // marker indented by eight reads as eight blanks and cpp_case_semantics. A wrong indent
      // therefore fails the comparison like a wrong name.
      markers.push_back(line.substr(0, at) + line.substr(at + 13));
    }
    EXPECT_EQ(markers, r.markers);
  }
  // The main class body opens on the line after java_main_class.
  for (const char* name : {"jive", "juke"}) {
    const std::string& text = *internal_template_text(name);
    // The marker must stand at the line start with the brace right below it, as the command writes
    // just the class line, such as "class calc", and leaves the opening brace to the template.
    EXPECT_NE(text.find("\n// >>>> kelp java_main_class\n{\n"), std::string::npos) << name;
  }
  // Comes last because the pointers and references taken above are valid only until this call.
  release_internal_templates();
}

}  // namespace
