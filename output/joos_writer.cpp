// Writes the joos data files: the stream blocks, the text encoding and one file per table.
#include "output/joos_writer.h"

#include <algorithm>
#include <cstdlib>

#include "automaton/automaton.h"
#include "output/java_emitter.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

const int start_marker = 0x7B7B7B7B;  // "{{{{"
const int end_marker = 0x7D7D7D7D;    // "}}}}"

// Handles of the stream: the Integer class descriptor is always the first; the reduction and
// token_text class descriptors come after the marker, the counts and the array.
const char integer_reference[] = "\x73\x71\x00\x7E\x00\x00";
// Java numbers descriptors and objects from 0x7E0000 in stream order. Here the start marker takes
// handles 0 to 2 (Integer, Number, the object), the two counts 3 and 4, the array descriptor 5,
// the array 6, so the reduction descriptor is 7. One more Integer before the array would shift it.
const char reduction_reference[] = "\x73\x71\x00\x7E\x00\x07";
// Three counts come before this array instead of two, which moves the descriptor from handle 7 to
// 8.
const char token_text_reference[] = "\x73\x71\x00\x7E\x00\x08";

// Gives an empty text for a null table, an index out of range or a null entry, so that an array
// still gets as many elements as its header announces.
const char* text_at(const char* const* texts, int count, int i) {
  if (!texts || i < 0 || i >= count || !texts[i]) return "";
  return texts[i];
}

}  // namespace

std::string joos_encode_text(const std::string& text) {
  std::string bytes;
  for (const char ch : text) {
    // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and shift
    // wrongly.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 1 && c <= 127) {
      bytes += ch;
    } else {
      // The top two bits go into the lead byte and the low six into the second: 0xE9 gives 0xC3
      // 0xA9, and NUL gives 0xC0 0x80, so no encoded text holds a zero byte.
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

std::string joos_decode_text(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Only the leads 0xC0 to 0xC3 can stand for a value up to 255. A lead at the end of the text,
    // or one without a 10xxxxxx byte after it, falls through and is kept as it is.
    if ((c == 0xC0 || c == 0xC1 || c == 0xC2 || c == 0xC3) && i + 1 < bytes.size() &&
        (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80) {
      text += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3F));
      ++i;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// ---- stream blocks

joos_stream::joos_stream() {
  // The length is passed because the header holds a zero byte, at which a plain C string would
  // end.
  bytes_.append("\xAC\xED\x00\x05", 4);
  byte(0x73);
  byte(0x72);
  utf("java.lang.Integer");
  bytes_.append(joos_integer_id, 8);
  byte(0x02);
  // One field, an int called value. Its descriptor is followed by that of the superclass Number,
  // which has no fields, so the object's data is just the four bytes of the marker.
  word(1);
  byte('I');
  utf("value");
  byte(0x78);
  byte(0x72);
  utf("java.lang.Number");
  bytes_.append(joos_number_id, 8);
  end_descriptor();
  quad(start_marker);
}

void joos_stream::word(int w) {
  byte((w >> 8) & 0xFF);
  byte(w & 0xFF);
}

void joos_stream::quad(int q) {
  // Shifting the unsigned form keeps negative values well defined: -2 is written as FF FF FF FE.
  const unsigned u = static_cast<unsigned>(q);
  byte((u >> 24) & 0xFF);
  byte((u >> 16) & 0xFF);
  byte((u >> 8) & 0xFF);
  byte(u & 0xFF);
}

void joos_stream::utf(const std::string& text) {
  const std::string bytes = joos_encode_text(text);
  // A Java text behind a 2-byte length holds at most 65535 bytes.
  if (bytes.size() > 0xFFFF) throw_exception("text of %zu bytes too long for a joos data file", bytes.size());
  word(static_cast<int>(bytes.size()));
  bytes_ += bytes;
}

void joos_stream::integer(int value) {
  // Six bytes refer back to the Integer descriptor that the constructor wrote, then four hold the
  // value. Each call also uses up a handle, which the fixed references above depend on.
  bytes_.append(integer_reference, 6);
  quad(value);
}

void joos_stream::int_array(const int* values, int count) {
  // The header is written even for an empty array, so values may be null when count is 0.
  int_array_header(count);
  if (count > 0) int_values(values, count);
}

void joos_stream::int_array_header(int count) {
  // Writes the int array's class descriptor in full and its length. Exactly count values must
  // follow, since the reader takes whatever comes next as elements.
  byte(0x75);
  byte(0x72);
  utf("[I");
  bytes_.append(joos_int_array_id, 8);
  end_descriptor();
  quad(count);
}

void joos_stream::int_values(const int* values, int count) {
  // The values big-endian, laid out in place: the transition arrays have millions.
  if (count <= 0) return;
  // An offset is kept rather than a pointer, because the resize may move the buffer. The byte
  // count is worked out in size_t, so that four times a large count can't overflow an int.
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 4 * static_cast<std::size_t>(count));
  char* p = &bytes_[at];
  for (int i = 0; i < count; ++i, p += 4) {
    const unsigned u = static_cast<unsigned>(values[i]);
    p[0] = static_cast<char>((u >> 24) & 0xFF);
    p[1] = static_cast<char>((u >> 16) & 0xFF);
    p[2] = static_cast<char>((u >> 8) & 0xFF);
    p[3] = static_cast<char>(u & 0xFF);
  }
}

void joos_stream::int_array(const std::vector<int>& values) {
  int_array(values.data(), static_cast<int>(values.size()));
}

void joos_stream::string_array_header(int count) {
  byte(0x75);
  byte(0x72);
  utf("[Ljava.lang.String;");
  bytes_.append(joos_string_array_id, 8);
  end_descriptor();
  quad(count);
}

void joos_stream::tagged_text(const std::string& text) {
  // Each text is written out as a new string object, repeated ones too, never as a reference to an
  // earlier one.
  byte(0x74);
  utf(text);
}

std::string joos_stream::finish() {
  integer(end_marker);
  // Moves the buffer out, as returning a member would otherwise copy it; finish must therefore be
  // the last call on a stream.
  return std::move(bytes_);
}

// ---- the files

joos_emitter::joos_emitter(const table_section_input& input, const std::string& app_name, generated_files& files)
    : table_sections(input), app_name_(app_name), files_(files) {}

namespace {
using joos_writer = std::string (joos_emitter::*)() const;
// Both markers and run work from this table, so a new command needs just a row here and its
// method. The methods have to be public for their addresses to be taken outside the class.
const std::pair<const char*, joos_writer> joos_writers[] = {
      {"joos_app_info", &joos_emitter::joos_app_info},
      {"joos_standard_tokens", &joos_emitter::joos_standard_tokens},
      {"joos_transition_tokens", &joos_emitter::joos_transition_tokens},
      {"joos_transition_actions", &joos_emitter::joos_transition_actions},
      {"joos_transition_state_index", &joos_emitter::joos_transition_state_index},
      {"joos_reductions", &joos_emitter::joos_reductions},
      {"joos_string_tokens", &joos_emitter::joos_string_tokens},
      {"joos_regex_tokens", &joos_emitter::joos_regex_tokens},
      {"joos_input_tokens", &joos_emitter::joos_input_tokens},
      {"joos_productions", &joos_emitter::joos_productions},
      {"joos_regex_lex_state_action", &joos_emitter::joos_regex_lex_state_action},
      {"joos_regex_lex_state_match", &joos_emitter::joos_regex_lex_state_match},
      {"joos_context_lex_state", &joos_emitter::joos_context_lex_state},
};
}  // namespace

std::vector<std::string> joos_emitter::markers() { return marker_names(joos_writers); }

int joos_emitter::run(std::ostream&, const std::string& command, const std::string& args, const std::string&) {
  for (const auto& w : joos_writers) {
    if (command != w.first) continue;
    // The whole content is built before add is called. Nothing goes to the output stream, and an
    // unknown command adds no file and returns 1.
    files_.add(args, (this->*w.second)());
    return 0;
  }
  return 1;
}

std::string joos_emitter::joos_app_info() const {
  joos_stream s;
  s.utf(app_name_);
  return s.finish();
}

std::string joos_emitter::joos_standard_tokens() const {
  joos_stream s;
  const token_table* tokens = input_.tokens;
  // A missing token, or a missing token table, is written as 0, so that the later Integers keep
  // their positions.
  auto number = [](const token* k) { return k ? static_cast<int>(k->id) : 0; };
  s.integer(t_.max_tokens);
  for (const token* k : {tokens ? tokens->unknown : nullptr, tokens ? tokens->error : nullptr,
                         tokens ? tokens->eos : nullptr, tokens ? tokens->any : nullptr,
                         tokens ? tokens->null : nullptr, tokens ? tokens->start : nullptr})
    s.integer(number(k));
  s.integer(t_.max_standard_tokens);
  s.integer(t_.standard_token_error);
  s.integer(t_.standard_token_eos);
  s.integer(t_.standard_token_any);
  s.integer(t_.standard_token_goal);
  // This last Integer is there only when the count written before the standard tokens is above 4:
  // the file holds 13 values between its markers then, 12 otherwise.
  if (t_.max_standard_tokens > 4) s.integer(t_.standard_token_recover);
  return s.finish();
}

std::string joos_emitter::int_array_file(int count, const int* values) const {
  joos_stream s;
  s.integer(count);
  s.int_array(values, count);
  return s.finish();
}

std::string joos_emitter::run_array_file(bool actions) const {
  const transition_runs& runs = *runs_;
  if (!runs.present()) return int_array_file(0, nullptr);
  joos_stream s;
  const int count = runs.entries();
  s.integer(count);
  s.int_array_header(count);
  // Four bytes per value, and 16 more that cover the ten bytes of the end marker, so the buffer
  // need not grow while the runs are appended.
  s.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 4 + 16);
  int left = count;
  runs.each([&](const transition_run& r) {
    // Caps the output at the length already in the header: with 10 entries and two runs of 6, the
    // second run gives 4 values.
    const int n = std::min(r.count, left);
    s.int_values(actions ? r.actions : r.tokens, n);
    left -= n;
  });
  return s.finish();
}

std::string joos_emitter::joos_transition_tokens() const { return run_array_file(false); }

std::string joos_emitter::joos_transition_actions() const { return run_array_file(true); }

std::string joos_emitter::joos_transition_state_index() const {
  return int_array_file(t_.max_transition_state_index, t_.transition_state_index);
}

std::string joos_emitter::joos_reductions() const {
  joos_stream s;
  s.integer(t_.max_reductions);
  s.integer(t_.max_reduction_terminals);
  s.byte(0x75);
  s.byte(0x72);
  s.utf("[Lreduction;");
  s.raw(joos_reduction_array_id, 8);
  s.end_descriptor();
  s.quad(t_.max_reductions);
  for (int p = 0; p < t_.max_reductions; ++p) {
    // The first element carries the class descriptor and the later ones refer to it. An empty
    // table writes neither.
    if (p == 0) {
      s.byte(0x73);
      s.byte(0x72);
      s.utf("reduction");
      s.raw(joos_reduction_id, 8);
      s.byte(0x02);
      s.word(3);
      // The values of every element follow in this same field order, untagged because they are
      // ints; the field count above has to match the list.
      for (const char* field : {"states", "terminals", "token"}) {
        s.byte('I');
        s.utf(field);
      }
      s.byte(0x78);
      s.byte(0x70);
    } else {
      s.raw(reduction_reference, 6);
    }
    const reduction& r = t_.reductions[p];
    s.quad(r.states);
    s.quad(r.terminals);
    s.quad(r.token);
  }
  return s.finish();
}

std::string joos_emitter::string_array_file(int count, int longest, const char* const* texts) const {
  joos_stream s;
  s.integer(count);
  s.integer(longest);
  s.string_array_header(count);
  for (int i = 0; i < count; ++i) s.tagged_text(text_at(texts, count, i));
  return s.finish();
}

std::string joos_emitter::joos_string_tokens() const {
  return string_array_file(t_.max_string_tokens, t_.longest_string_token, t_.string_tokens);
}

std::string joos_emitter::joos_regex_tokens() const {
  return string_array_file(t_.max_regex_tokens, t_.longest_regex_token, t_.regex_tokens);
}

std::string joos_emitter::joos_productions() const {
  return string_array_file(t_.max_productions, t_.longest_production, t_.productions);
}

std::string joos_emitter::joos_input_tokens() const {
  joos_stream s;
  s.integer(t_.max_input_tokens);
  s.integer(t_.longest_input_token_text);
  s.integer(t_.longest_input_token_name);
  s.byte(0x75);
  s.byte(0x72);
  s.utf("[Ltoken_text;");
  s.raw(joos_token_text_array_id, 8);
  s.end_descriptor();
  s.quad(t_.max_input_tokens);
  auto reference = [&s] {
    s.raw(token_text_reference, 6);
  };
  bool first = true;
  for (int i = 0; i < t_.max_input_tokens; ++i) {
    const token_text& entry = t_.input_tokens[i];
    // The announced length counts the closing record too: a table of 5 entries, the last without
    // text, gives 4 records here and 1 after the loop.
    if (!entry.text) continue;  // the closing record, written below
    if (first) {
      s.byte(0x73);
      s.byte(0x72);
      s.utf("token_text");
      s.raw(joos_token_text_id, 8);
      s.byte(0x02);
      s.word(2);
      s.byte('I');
      s.utf("token");
      // An object field also names its type, as a tagged string. That string takes a handle after
      // the descriptor's, so handle 8 stays right.
      s.byte('L');
      s.utf("text");
      s.tagged_text("Ljava/lang/String;");
      s.byte(0x78);
      s.byte(0x70);
      first = false;
    } else {
      reference();
    }
    s.quad(entry.token);
    s.tagged_text(printable_of(entry));
  }
  // The closing record has token 0 and a null reference (0x70) as its text. It refers to the
  // descriptor that the first entry with a text wrote.
  reference();
  s.quad(0);
  s.byte(0x70);
  return s.finish();
}

std::string joos_emitter::joos_regex_lex_state_action() const {
  joos_stream s;
  s.integer(t_.regex_lex_max_states);
  s.integer(t_.regex_lex_max_actions);
  s.integer(t_.regex_lex_chars);
  s.integer(t_.regex_lex_SOL);
  s.integer(t_.regex_lex_EOL);
  // The array's length is the product of the first two Integers, so a reader can check one against
  // the other.
  s.int_array(t_.regex_lex_state_action, t_.regex_lex_max_actions * t_.regex_lex_max_states);
  return s.finish();
}

std::string joos_emitter::joos_regex_lex_state_match() const {
  joos_stream s;
  // No count Integer comes first here; the number of states is the array's own length.
  s.int_array(t_.regex_lex_state_match, t_.regex_lex_max_states);
  return s.finish();
}

std::string joos_emitter::joos_context_lex_state() const {
  joos_stream s;
  s.integer(t_.context_lex_contexts);
  s.integer(t_.context_lex_max_states);
  // One value per state: the number of contexts is written but does not multiply the length.
  s.int_array(t_.context_lex_state, t_.context_lex_max_states);
  return s.finish();
}
