// The joos data files: one section of the table set per file, as a Java object-serialisation
// stream that a Java program reads back with ObjectInputStream. Every file is the stream
// header, a start marker Integer (which carries the Integer class descriptor that every later
// Integer refers back to), the section's objects and an end marker Integer.
//
// Texts are written as Java's modified UTF-8 of the text read as Latin-1: bytes 1-127 as they
// are, every other byte as two bytes, so that the Java side sees one char per byte. The reader
// of these files undoes exactly that.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/table_sections.h"
#include "output/template_engine.h"

class automaton;

// Serial version ids of the classes the stream names, 8 bytes each; the reader expects the same.
inline constexpr char joos_integer_id[] = "\x12\xE2\xA0\xA4\xF7\x81\x87\x38";
inline constexpr char joos_number_id[] = "\x86\xAC\x95\x1D\x0B\x94\xE0\x8B";
inline constexpr char joos_int_array_id[] = "\x4D\xBA\x60\x26\x76\xEA\xB2\xA5";
inline constexpr char joos_string_array_id[] = "\xAD\xD2\x56\xE7\xE9\x1D\x7B\x47";
inline constexpr char joos_reduction_array_id[] = "\xEE\x85\x38\x82\x9B\x2D\x0F\x2A";
inline constexpr char joos_reduction_id[] = "\xA4\xB8\x21\x47\x49\x9E\x97\x3A";
inline constexpr char joos_token_text_array_id[] = "\x15\x5A\xB2\x7C\x23\x58\xD6\x14";
inline constexpr char joos_token_text_id[] = "\x2A\x6A\xD1\x8A\xD4\x12\xD7\x5A";

// The building blocks of a joos stream, appended to a byte buffer.
class joos_stream {
 public:
  joos_stream();  // starts with the stream header and the start marker

  void integer(int value);                 // an Integer after the start marker
  void int_array(const std::vector<int>& values);
  void int_array(const int* values, int count);
  void int_array_header(int count);         // then count values
  void int_values(const int* values, int count);
  void reserve(std::size_t more) { bytes_.reserve(bytes_.size() + more); }
  void string_array_header(int count);     // then one tagged text per element
  void tagged_text(const std::string& text);  // 74 and the text
  void utf(const std::string& text);       // the 2-byte length and the text
  void byte(int b) { bytes_.push_back(static_cast<char>(b)); }
  void raw(const char* data, std::size_t n) { bytes_.append(data, n); }
  void word(int w);
  void quad(int q);
  void end_descriptor() { bytes_.append("\x02\x00\x00\x78\x70", 5); }  // flags, no fields, end, no super
  // Closes with the end marker and returns the bytes.
  std::string finish();

 private:
  std::string bytes_;
};

// The Latin-1 text's modified UTF-8 form and back; decoding keeps any byte it can't decode.
std::string joos_encode_text(const std::string& text);
std::string joos_decode_text(const std::string& bytes);

// The thirteen joos_ commands: each adds the data file its args name to files.
class joos_emitter : public template_commands, private table_sections {
 public:
  joos_emitter(const table_section_input& input, const std::string& app_name, generated_files& files);
  // The markers run answers, in the order of its table.
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

  std::string joos_app_info() const;
  std::string joos_standard_tokens() const;
  std::string joos_transition_tokens() const;
  std::string joos_transition_actions() const;
  std::string joos_transition_state_index() const;
  std::string joos_reductions() const;
  std::string joos_string_tokens() const;
  std::string joos_regex_tokens() const;
  std::string joos_input_tokens() const;
  std::string joos_productions() const;
  std::string joos_regex_lex_state_action() const;
  std::string joos_regex_lex_state_match() const;
  std::string joos_context_lex_state() const;

 private:
  // The count, then the array: an int table or a text table with its longest entry.
  std::string int_array_file(int count, const int* values) const;
  // transition_tokens or transition_actions as int_array_file lays them out, run by run.
  std::string run_array_file(bool actions) const;
  std::string string_array_file(int count, int longest, const char* const* texts) const;

  std::string app_name_;
  generated_files& files_;
};
