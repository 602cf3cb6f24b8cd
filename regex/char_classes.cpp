// The class maps are built at compile time from a membership rule per class, so that the
// member bytes cannot drift from regex_member_byte.
#include "regex/char_classes.h"

#include <cstring>

namespace {

// The dot has to be replaced before the last line returns the character itself, because '.' in a
// map means "not a member". With 'D' in its place, a class that holds the dot can still show it.
constexpr char member_byte(int c) {
  if (c == 32) return 'S';
  if (c == 46) return 'D';
  if (c < 32 || c == 127) return 'C';
  if (c > 127) return 'H';
  return static_cast<char>(c);
}

// Wraps the array because a function cannot return a bare array, and make_map returns its map by
// value. The 256 bytes have no terminator, so a map is to be read by index and not as a C string.
struct class_map {
  char bytes[256];
};

constexpr bool is_reserved(int c) {
  // The loop over the literal also visits its terminating NUL. The test for '\0' skips it, since
  // otherwise code 0 would count as reserved here.
  for (const char r : "$()*+-.:?[\\]^|")
    if (r != '\0' && c == r) return true;
  return false;
}

// Both bounds are included.
constexpr bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }

// The order matches the lists in maps and regex_classes below. A new class needs an entry in each
// of them, a case in member and a higher regex_class_count.
enum class kind {
  none, blank, cr, eol, space, cntrl, digit, xdigit, lower, upper, alpha, alnum, word, ident,
  punct, graph, print, strok, dot, notnull, any, regord, regres, lobit, hibit
};

// Takes the code as an int from 0 to 255, so that bytes above 127 stay positive and the range
// tests work whether char is signed or not.
constexpr bool member(kind k, int c) {
  switch (k) {
    case kind::none: return false;
    case kind::blank: return c == 9 || c == 32;
    case kind::cr: return c == 10 || c == 13;
    // The NUL counts as an end of line next to line feed and carriage return, which makes the end
    // of a text end its last line.
    case kind::eol: return c == 0 || c == 10 || c == 13;
    case kind::space: return in(c, 9, 13) || c == 32;
    case kind::cntrl: return in(c, 0, 31) || c == 127;
    case kind::digit: return in(c, '0', '9');
    case kind::xdigit: return in(c, '0', '9') || in(c, 'A', 'F') || in(c, 'a', 'f');
    case kind::lower: return in(c, 'a', 'z');
    case kind::upper: return in(c, 'A', 'Z');
    case kind::alpha: return in(c, 'A', 'Z') || in(c, 'a', 'z');
    case kind::alnum: return in(c, '0', '9') || in(c, 'A', 'Z') || in(c, 'a', 'z');
    case kind::word:
    case kind::ident: return in(c, '0', '9') || in(c, 'A', 'Z') || c == '_' || in(c, 'a', 'z');
    // Four ranges fill the gaps between digits, capitals and small letters. The underscore (95)
    // lies in the third, so it belongs to punct as well as to word and ident.
    case kind::punct: return in(c, 33, 47) || in(c, 58, 64) || in(c, 91, 96) || in(c, 123, 126);
    case kind::graph: return in(c, 33, 126);
    case kind::print: return in(c, 32, 126);
    case kind::strok: return in(c, 32, 126) && c != '"' && c != '\\';
    // Leaves out NUL, line feed and carriage return, so a dot does not run past the end of a line;
    // bytes from 128 up are included.
    case kind::dot: return in(c, 1, 255) && c != 10 && c != 13;
    case kind::notnull: return in(c, 1, 255);
    case kind::any: return true;
    // Together with regres this covers codes 0 to 126 without overlap; 127 and the codes above it
    // belong to neither.
    case kind::regord: return in(c, 1, 126) && !is_reserved(c);
    case kind::regres: return c == 0 || is_reserved(c);
    case kind::lobit: return in(c, 0, 127);
    case kind::hibit: return in(c, 128, 255);
  }
  return false;
}

// Turns the membership rule into bytes. For digit, index 47 holds '.', index 48 holds '0' and
// index 58 holds '.' again.
constexpr class_map make_map(kind k) {
  class_map m{};
  for (int c = 0; c < 256; ++c) m.bytes[c] = member(k, c) ? member_byte(c) : '.';
  return m;
}

// The position in this array is what ties a map to its name: regex_classes and the pointers at the
// end of the file pick maps by number. Moving an entry means changing the indexes there too.
constexpr class_map maps[regex_class_count] = {
    make_map(kind::none),   make_map(kind::blank),  make_map(kind::cr),      make_map(kind::eol),
    make_map(kind::space),  make_map(kind::cntrl),  make_map(kind::digit),   make_map(kind::xdigit),
    make_map(kind::lower),  make_map(kind::upper),  make_map(kind::alpha),   make_map(kind::alnum),
    make_map(kind::word),   make_map(kind::ident),  make_map(kind::punct),   make_map(kind::graph),
    make_map(kind::print),  make_map(kind::strok),  make_map(kind::dot),     make_map(kind::notnull),
    make_map(kind::any),    make_map(kind::regord), make_map(kind::regres),  make_map(kind::lobit),
    make_map(kind::hibit)};

}  // namespace

// The entries point into maps, which has static storage, so a pointer to a class or its map stays
// valid for the whole run.
const regex_class regex_classes[regex_class_count] = {
    {"none", maps[0].bytes},     {"blank", maps[1].bytes},   {"cr", maps[2].bytes},
    {"eol", maps[3].bytes},      {"space", maps[4].bytes},   {"cntrl", maps[5].bytes},
    {"digit", maps[6].bytes},    {"xdigit", maps[7].bytes},  {"lower", maps[8].bytes},
    {"upper", maps[9].bytes},    {"alpha", maps[10].bytes},  {"alnum", maps[11].bytes},
    {"word", maps[12].bytes},    {"ident", maps[13].bytes},  {"punct", maps[14].bytes},
    {"graph", maps[15].bytes},   {"print", maps[16].bytes},  {"strok", maps[17].bytes},
    {"dot", maps[18].bytes},     {"notnull", maps[19].bytes}, {"any", maps[20].bytes},
    {"regord", maps[21].bytes},  {"regres", maps[22].bytes}, {"lobit", maps[23].bytes},
    {"hibit", maps[24].bytes}};

// The unsigned parameter keeps bytes from 128 up out of the control range: byte 200 arrives as 200
// and gives 'H', not as a negative number that would give 'C'.
char regex_member_byte(unsigned char c) { return member_byte(c); }

// Compares whole names with case, one after the other, and returns a pointer into the static table
// that the caller must not free.
const regex_class* find_regex_class(const std::string& name) {
  for (const regex_class& c : regex_classes)
    if (name == c.name) return &c;
  return nullptr;
}

// These constants are visible to other files because the header declares them extern; a const at
// namespace scope would otherwise stay private to this one. Each index must name the same class as
// the row with that number in regex_classes.
const char* const regex_class_none = maps[0].bytes;
const char* const regex_class_blank = maps[1].bytes;
const char* const regex_class_cr = maps[2].bytes;
const char* const regex_class_eol = maps[3].bytes;
const char* const regex_class_space = maps[4].bytes;
const char* const regex_class_cntrl = maps[5].bytes;
const char* const regex_class_digit = maps[6].bytes;
const char* const regex_class_xdigit = maps[7].bytes;
const char* const regex_class_lower = maps[8].bytes;
const char* const regex_class_upper = maps[9].bytes;
const char* const regex_class_alpha = maps[10].bytes;
const char* const regex_class_alnum = maps[11].bytes;
const char* const regex_class_word = maps[12].bytes;
const char* const regex_class_ident = maps[13].bytes;
const char* const regex_class_punct = maps[14].bytes;
const char* const regex_class_graph = maps[15].bytes;
const char* const regex_class_print = maps[16].bytes;
const char* const regex_class_strok = maps[17].bytes;
const char* const regex_class_dot = maps[18].bytes;
const char* const regex_class_notnull = maps[19].bytes;
const char* const regex_class_any = maps[20].bytes;
const char* const regex_class_regord = maps[21].bytes;
const char* const regex_class_regres = maps[22].bytes;
const char* const regex_class_lobit = maps[23].bytes;
const char* const regex_class_hibit = maps[24].bytes;
