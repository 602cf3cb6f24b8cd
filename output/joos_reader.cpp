// Reads the joos data files back into a table set, checking every tag and class descriptor.
// The whole file is read into memory first. Arrays grow as their elements are read, so a
// count that the file can't hold ends in "unexpected end of file" without being allocated.
#include "output/joos_reader.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "output/joos_writer.h"
#include "support/diagnostics.h"
#include "output/output_files.h"
#include "support/text.h"

// Checks files in Java's object stream format against the expected tags and fills a parser_tables
// from them. joos_file holds the bytes of one file and a position that only moves forward; its
// first mismatch or short read raises an exception. load_joos_table_set walks the table list in
// order, and load_java_joos_file checks each file's header and start marker, runs that table's
// reader on the payload and then checks the end marker. Arrays and texts go into the tables' own
// storage, since the table fields are plain pointers. The order of the files matters:
// regex_lex_state_match uses a state count read from regex_lex_state_action.
class joos_file {
 public:
  explicit joos_file(std::string bytes) : bytes_(std::move(bytes)) {}

  // The offset of the next unread byte. After a failed comparison it is already past the value
  // compared, so a wrong magic word at offset 0 is reported with addr 2.
  std::size_t position() const { return pos_; }

  int joos_getc() {
    if (pos_ >= bytes_.size()) throw_exception("unexpected end of file");
    // Without the unsigned cast a byte such as 0xAC could become negative and spoil the shifts in
    // read_word and read_quad.
    return static_cast<unsigned char>(bytes_[pos_++]);
  }
  int read_word() {
    // The high byte is read in its own statement because C++ does not fix which operand of | is
    // evaluated first. The bytes AC ED give 0xACED.
    const int high = joos_getc();
    return (high << 8) | joos_getc();
  }
  int read_quad() {
    // Collected as unsigned so that shifting into the top bit is well defined; FF FF FF FF comes
    // back as -1.
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned>(joos_getc());
    return static_cast<int>(value);
  }
  void expect_joos_byte(int expected) {
    const int found = joos_getc();
    if (found != expected) throw_exception("unexpected java tag %02X, should be %02X", found, expected);
  }
  void expect_joos_word(int expected) {
    const int found = read_word();
    if (found != expected) throw_exception("unexpected java tag %04X, should be %04X", found, expected);
  }
  void expect_joos_quad(int expected) {
    const int found = read_quad();
    if (found != expected)
      throw_exception("unexpected java tag %08X, should be %08X", static_cast<unsigned>(found),
                      static_cast<unsigned>(expected));
  }
  // 8 bytes, compared 4 at a time.
  void expect_joos_id(const char* id) {
    // The id is raw bytes and may contain zeros, so exactly 8 are taken and no terminator is
    // looked for.
    for (int half = 0; half < 2; ++half) {
      unsigned expected = 0;
      for (int i = 0; i < 4; ++i) expected = (expected << 8) | static_cast<unsigned char>(id[half * 4 + i]);
      expect_joos_quad(static_cast<int>(expected));
    }
  }
  std::string read_utf() {
    const std::size_t length = static_cast<std::size_t>(read_word());
    // Comparing with the bytes left avoids a sum that could overflow, and pos_ never exceeds the
    // size, so the subtraction can't wrap.
    if (bytes_.size() - pos_ < length) {
      // Moves to the end so that the reported address is where a byte by byte read would have
      // stopped.
      pos_ = bytes_.size();
      throw_exception("unexpected end of file");
    }
    std::string text = bytes_.substr(pos_, length);
    pos_ += length;
    // The length word counts the stored bytes, so the text is cut out first and decoded
    // afterwards.
    return joos_decode_text(text);
  }
  // For fixed class and field names, compared without decoding. The length is checked first, then
  // the whole text is read before comparing, so that the message can show all of it.
  void expect_joos_jstring(const std::string& expected) {
    const int length = read_word();
    if (length != static_cast<int>(expected.size()))
      throw_exception("unexpected java string length %02X, should be %02X (looking for \"%s\")", length,
                      static_cast<int>(expected.size()), expected.c_str());
    std::string found;
    for (int i = 0; i < length; ++i) found += static_cast<char>(joos_getc());
    if (found != expected)
      throw_exception("unexpected java string \"%s\", should be \"%s\"", found.c_str(), expected.c_str());
  }
  // Checks the five bytes 02 00 00 78 70 that end a class descriptor without fields. Each part has
  // its own tag number in the message, which tells where the difference is.
  void expect_joos_endxp() {
    int found = joos_getc();
    if (found != 0x02) throw_exception("unexpected java endxp tag1 %02X, should be %02X", found, 0x02);
    found = read_word();
    if (found != 0x0000) throw_exception("unexpected java endxp tag2 %04X, should be %04X", found, 0x0000);
    found = joos_getc();
    if (found != 0x78) throw_exception("unexpected java endxp tag3 %02X, should be %02X", found, 0x78);
    found = joos_getc();
    if (found != 0x70) throw_exception("unexpected java endxp tag4 %02X, should be %02X", found, 0x70);
  }
  // Reads a 10-byte Integer object: a reference to the class with handle 0, then the value. 73 71
  // 00 7E 00 00 00 00 00 05 gives 5. It works only after the start marker, which is where that
  // class is described.
  int read_joos_jint() {
    int found = read_quad();
    if (found != 0x7371007E)
      throw_exception("unexpected java integer tag1 %08X, should be %08X", static_cast<unsigned>(found), 0x7371007Eu);
    found = read_word();
    if (found != 0x0000) throw_exception("unexpected java integer tag2 %04X, should be %04X", found, 0x0000);
    return read_quad();
  }
  // The reference bytes 73 71 00 7E and the handle of a class descriptor.
  void expect_reference(int handle) {
    expect_joos_quad(0x7371007E);
    expect_joos_word(handle);
  }
  // The first object of a file is an Integer written in full, with its superclass Number. This
  // gives the Integer descriptor handle 0, on which read_joos_jint and the end marker rely.
  void expect_joop_start_marker() {
    expect_joos_byte(0x73);
    expect_joos_byte(0x72);
    expect_joos_jstring("java.lang.Integer");
    expect_joos_id(joos_integer_id);
    expect_joos_byte(0x02);
    expect_joos_word(0x0001);
    expect_joos_byte('I');
    expect_joos_jstring("value");
    expect_joos_byte(0x78);
    expect_joos_byte(0x72);
    expect_joos_jstring("java.lang.Number");
    expect_joos_id(joos_number_id);
    expect_joos_endxp();
    const int marker = read_quad();
    if (marker != 0x7B7B7B7B)
      throw_exception("unexpected java parser start marker %08X, should be %08X \"{{{{\"", static_cast<unsigned>(marker),
                      0x7B7B7B7Bu);
  }
  // The end marker is an ordinary Integer with a fixed value, so a reader that consumed too few or
  // too many bytes fails here at the latest.
  void expect_joop_end_marker() {
    expect_reference(0x0000);
    const int marker = read_quad();
    if (marker != 0x7D7D7D7D)
      throw_exception("unexpected java parser end marker %08X, should be %08X \"}}}}\"", static_cast<unsigned>(marker),
                      0x7D7D7D7Du);
  }
  // An array's class descriptor without fields and its element count, which must be count.
  void expect_array_header(const char* type, const char* id, int count) {
    expect_joos_byte(0x75);
    expect_joos_byte(0x72);
    expect_joos_jstring(type);
    expect_joos_id(id);
    expect_joos_endxp();
    // The count comes from integers read before the array, so the two statements of the size have
    // to agree.
    expect_joos_quad(count);
  }
  std::vector<int> read_int_array(int count) {
    expect_array_header("[I", joos_int_array_id, count);
    std::vector<int> values;
    // A count of zero or below gives an empty vector.
    for (int i = 0; i < count; ++i) values.push_back(read_quad());
    return values;
  }
  std::vector<std::string> read_string_array(int count) {
    expect_array_header("[Ljava.lang.String;", joos_string_array_id, count);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      // Each element must be a full string with its own tag; a back reference to an earlier equal
      // string is a mismatch.
      expect_joos_byte(0x74);
      texts.push_back(read_utf());
    }
    return texts;
  }

 private:
  std::string bytes_;
  // Never greater than bytes_.size(); read_utf depends on this.
  std::size_t pos_ = 0;
};

namespace {

// The message of a raised error without the place that raised it.
std::string message_of(const app_exception& e) {
  // load_java_joos_file puts this text inside a new error, where the place of the inner one would
  // otherwise end up in the middle of the message.
  const std::size_t at = e.s.find("\r\n    in ");
  return at == std::string::npos ? e.s : e.s.substr(0, at);
}

void load_header(joos_file& f) {
  const int magic = f.read_word();
  if (magic != 0xACED)
    throw_exception("unexpected java file magic %04X, should be %04X, probably not a java joos file.", magic, 0xACED);
  const int version = f.read_word();
  if (version != 0x0005) throw_exception("unexpected java file stream version %04X, should be %04X", version, 0x0005);
  f.expect_joop_start_marker();
}

// ---- the table readers

void read_app_info(joos_file& f, parser_tables&, std::string& app_name) {
  // The name follows the start marker directly, without the 74 tag that array elements have. The
  // cut is made after decoding; a 40-byte name keeps its first 31 bytes.
  app_name = f.read_utf().substr(0, 31);
}

void read_standard_tokens(joos_file& f, parser_tables& t, std::string&) {
  t.max_tokens = f.read_joos_jint();
  // These six values are not kept, but they must be read to reach max_standard_tokens, and their
  // tags are checked all the same.
  for (int i = 0; i < 6; ++i) (void)f.read_joos_jint();
  t.max_standard_tokens = f.read_joos_jint();
  t.standard_token_error = f.read_joos_jint();
  t.standard_token_eos = f.read_joos_jint();
  t.standard_token_any = f.read_joos_jint();
  t.standard_token_goal = f.read_joos_jint();
  // tables with error recovery have a fifth
  if (t.max_standard_tokens > 4) t.standard_token_recover = f.read_joos_jint();
}

// A count and an int array, or a count, the longest entry's length and a text array.
void read_int_table(joos_file& f, parser_tables& t, int& count, const int*& values) {
  // count and values refer to fields of the tables, so the count is stored before the array is
  // checked. After a raised error the tables may hold a new count beside an old pointer and must
  // not be used.
  count = f.read_joos_jint();
  values = t.owned_storage().keep(f.read_int_array(count));
}

void read_text_table(joos_file& f, parser_tables& t, int& count, int& longest, const char* const*& texts) {
  count = f.read_joos_jint();
  // Taken as stored in the file, not recomputed from the texts.
  longest = f.read_joos_jint();
  texts = t.owned_storage().keep_texts(f.read_string_array(count));
}

void read_transition_tokens(joos_file& f, parser_tables& t, std::string&) {
  read_int_table(f, t, t.max_transition_tokens, t.transition_tokens);
}

void read_transition_actions(joos_file& f, parser_tables& t, std::string&) {
  read_int_table(f, t, t.max_transition_actions, t.transition_actions);
}

void read_transition_state_index(joos_file& f, parser_tables& t, std::string&) {
  read_int_table(f, t, t.max_transition_state_index, t.transition_state_index);
}

void read_reductions(joos_file& f, parser_tables& t, std::string&) {
  t.max_reductions = f.read_joos_jint();
  t.max_reduction_terminals = f.read_joos_jint();
  f.expect_array_header("[Lreduction;", joos_reduction_array_id, t.max_reductions);
  std::vector<reduction> values;
  for (int p = 0; p < t.max_reductions; ++p) {
    // Only the first element carries the class descriptor; the later ones refer back to it.
    if (p == 0) {
      f.expect_joos_byte(0x73);
      f.expect_joos_byte(0x72);
      f.expect_joos_jstring("reduction");
      f.expect_joos_id(joos_reduction_id);
      f.expect_joos_byte(0x02);
      f.expect_joos_word(0x0003);
      // The fields are described in the same order in which each element's values follow below.
      for (const char* field : {"states", "terminals", "token"}) {
        f.expect_joos_byte('I');
        f.expect_joos_jstring(field);
      }
      // expect_joos_endxp doesn't fit here, as it demands a field count of 0 and this class has 3.
      f.expect_joos_byte(0x78);
      f.expect_joos_byte(0x70);
    } else {
      // Java numbers descriptors and objects in stream order. The start marker takes 0 to 2, the
      // two counts 3 and 4, the array's descriptor 5 and the array 6, so the reduction class gets
      // 7. Another integer before the array would shift this handle.
      f.expect_reference(0x0007);
    }
    reduction r{};
    r.states = f.read_quad();
    r.terminals = f.read_quad();
    r.token = f.read_quad();
    values.push_back(r);
  }
  t.reductions = t.owned_storage().keep(std::move(values));
}

void read_string_tokens(joos_file& f, parser_tables& t, std::string&) {
  read_text_table(f, t, t.max_string_tokens, t.longest_string_token, t.string_tokens);
}

void read_regex_tokens(joos_file& f, parser_tables& t, std::string&) {
  read_text_table(f, t, t.max_regex_tokens, t.longest_regex_token, t.regex_tokens);
}

void read_productions(joos_file& f, parser_tables& t, std::string&) {
  read_text_table(f, t, t.max_productions, t.longest_production, t.productions);
}

void read_input_tokens(joos_file& f, parser_tables& t, std::string&) {
  t.max_input_tokens = f.read_joos_jint();
  t.longest_input_token_text = f.read_joos_jint();
  t.longest_input_token_name = f.read_joos_jint();
  f.expect_array_header("[Ltoken_text;", joos_token_text_array_id, t.max_input_tokens);
  parser_table_storage& storage = t.owned_storage();
  std::vector<::token_text> values;
  // The count includes the closing record, which is read after the loop: a count of 3 means two
  // texts and the closing record.
  for (int i = 0; i < t.max_input_tokens - 1; ++i) {
    if (i == 0) {
      f.expect_joos_byte(0x73);
      f.expect_joos_byte(0x72);
      f.expect_joos_jstring("token_text");
      f.expect_joos_id(joos_token_text_id);
      f.expect_joos_byte(0x02);
      f.expect_joos_word(0x0002);
      f.expect_joos_byte('I');
      f.expect_joos_jstring("token");
      f.expect_joos_byte('L');
      f.expect_joos_jstring("text");
      // An object field also names its type, as a string object with its own tag, which the int
      // field above doesn't have.
      f.expect_joos_byte(0x74);
      f.expect_joos_jstring("Ljava/lang/String;");
      f.expect_joos_byte(0x78);
      f.expect_joos_byte(0x70);
    } else {
      // One higher than in read_reductions, because three integers precede the array here instead
      // of two.
      f.expect_reference(0x0008);
    }
    ::token_text entry{};
    entry.token = f.read_quad();
    f.expect_joos_byte(0x74);
    entry.text = storage.keep_text(f.read_utf());
    values.push_back(entry);
  }
  // The closing record has token 0 and, where the others have a string tag, 70 for a null
  // reference. The file stores the token first, while the C++ record starts with the text.
  f.expect_reference(0x0008);
  f.expect_joos_quad(0);
  f.expect_joos_byte(0x70);
  values.push_back({nullptr, 0});
  t.input_tokens = storage.keep(std::move(values));
}

void read_regex_lex_state_action(joos_file& f, parser_tables& t, std::string&) {
  t.regex_lex_max_states = f.read_joos_jint();
  t.regex_lex_max_actions = f.read_joos_jint();
  t.regex_lex_chars = f.read_joos_jint();
  t.regex_lex_SOL = f.read_joos_jint();
  t.regex_lex_EOL = f.read_joos_jint();
  // The element count is a 4-byte tag: the product as the Java int it would be.
  const int cells = static_cast<int>(static_cast<unsigned>(t.regex_lex_max_actions) *
                                     static_cast<unsigned>(t.regex_lex_max_states));
  // One flat array covers all states: 200 states with 140 actions make 28000 cells.
  t.regex_lex_state_action = t.owned_storage().keep(f.read_int_array(cells));
}

void read_regex_lex_state_match(joos_file& f, parser_tables& t, std::string&) {
  // The file has no count of its own before the array, so regex_lex_state_action must have been
  // loaded into the same tables first.
  t.regex_lex_state_match = t.owned_storage().keep(f.read_int_array(t.regex_lex_max_states));
}

void read_context_lex_state(joos_file& f, parser_tables& t, std::string&) {
  t.context_lex_contexts = f.read_joos_jint();
  t.context_lex_max_states = f.read_joos_jint();
  // context_lex_max_states is the length of the whole array; the number of contexts is not
  // multiplied in.
  t.context_lex_state = t.owned_storage().keep(f.read_int_array(t.context_lex_max_states));
}

}  // namespace

void load_java_joos_file(const std::string& file_name, joos_table_reader reader, parser_tables& tables,
                         std::string& app_name) {
  // Binary mode matters where text mode translates line ends, which would shift every later
  // offset.
  std::ifstream in = infilestream(file_name, std::ios::in | std::ios::binary);
  if (!in.good()) throw_exception("%s", fileerror().c_str());
  // The outer braces make this a variable; with parentheses the line could be parsed as a function
  // declaration.
  joos_file f{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  if (in.bad()) throw_exception("can't read %s", file_name.c_str());
  in.close();
  // Header and payload have separate try blocks so that the message says which part failed. f is
  // declared outside them because the handlers need its position.
  try {
    load_header(f);
  } catch (const app_exception& e) {
    throw_exception("%s while reading file header\n    file: %s\n    addr: %d 0x%X", message_of(e).c_str(),
                    file_name.c_str(), static_cast<int>(f.position()), static_cast<unsigned>(f.position()));
  }
  try {
    reader(f, tables, app_name);
    f.expect_joop_end_marker();
  } catch (const app_exception& e) {
    throw_exception("%s while reading data\n    file: %s\n    addr: %d 0x%X", message_of(e).c_str(), file_name.c_str(),
                    static_cast<int>(f.position()), static_cast<unsigned>(f.position()));
  }
}

int load_joos_table_set(const std::string& file_name, parser_tables& tables, std::string& app_name,
                        int debug) {
  // For a file name calc.txt the first file opened is calc.app_info.joos.dat.
  const std::string prefix = basename_without_extension(file_name);
  const std::pair<const char*, joos_table_reader> tables_in_order[] = {
      {"app_info", read_app_info},
      {"standard_tokens", read_standard_tokens},
      {"transition_tokens", read_transition_tokens},
      {"transition_actions", read_transition_actions},
      {"transition_state_index", read_transition_state_index},
      {"reductions", read_reductions},
      {"string_tokens", read_string_tokens},
      {"regex_tokens", read_regex_tokens},
      {"input_tokens", read_input_tokens},
      {"productions", read_productions},
      {"regex_lex_state_action", read_regex_lex_state_action},
      {"regex_lex_state_match", read_regex_lex_state_match},
      {"context_lex_state", read_context_lex_state},
  };
  // The first error leaves the loop as an exception, with the tables read before it already
  // stored.
  for (const auto& table : tables_in_order)
    load_java_joos_file(prefix + "." + table.first + ".joos.dat", table.second, tables, app_name);
  DEBUG_PRINTF_IF(debug != 0, "\ninterpreter joos files loaded OK\n");
  return 0;
}
