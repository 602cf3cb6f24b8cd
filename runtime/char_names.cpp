// The two character-name tables, indexed by character code: short names for identifiers and
// descaping, long names for one-character identifiers and the descape help.
#include "runtime/char_names.h"

// The position in the list is the character code, so adding, dropping or moving an entry renames
// every character after it. The length of a name matters too: ident_of takes a one-character entry
// (letters, digits, underscore) as a character that may stand in an identifier as it is, and
// anything longer as a name to be set off with underscores. No entry may be empty, since ident_of
// reads the second character of each one it looks up.
const char* const short_ascii[256] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",  // 0
    "BS", "TAB", "LF", "VT", "FF", "CR", "SO", "SI",  // 8
    "DLE", "XON", "DC2", "XOFF", "DC4", "NAK", "SYN", "ETB",  // 16
    "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US",  // 24
    "SPC", "EXC", "DQT", "HASH", "DLLR", "PERC", "AND", "TIC",  // 32
    "LRB", "RRB", "STAR", "PLUS", "COMMA", "MINUS", "DOT", "SLASH",  // 40
    "0", "1", "2", "3", "4", "5", "6", "7",  // 48
    "8", "9", "COLON", "SEMI", "LT", "EQ", "GT", "QUST",  // 56
    "AT", "A", "B", "C", "D", "E", "F", "G",  // 64
    "H", "I", "J", "K", "L", "M", "N", "O",  // 72
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 80
    "X", "Y", "Z", "LSB", "BKSL", "RSB", "HAT", "_",  // 88
    "OSQ", "a", "b", "c", "d", "e", "f", "g",  // 96
    "h", "i", "j", "k", "l", "m", "n", "o",  // 104
    "p", "q", "r", "s", "t", "u", "v", "w",  // 112
    "x", "y", "z", "LCB", "BAR", "RCB", "TILD", "RBOUT",  // 120
    "A128", "A129", "A130", "A131", "A132", "A133", "A134", "A135",  // 128
    "A136", "A137", "A138", "A139", "A140", "A141", "A142", "A143",  // 136
    "A144", "A145", "A146", "A147", "A148", "A149", "A150", "A151",  // 144
    "A152", "A153", "A154", "A155", "A156", "A157", "A158", "A159",  // 152
    "A160", "AGR", "ACR", "EGR", "ECR", "EUM", "ICR", "IUM",  // 160
    "ACUTE", "GRAVE", "CIRCM", "UMLAUT", "TILDE", "UGR", "UCR", "LIRA",  // 168
    "HIGH", "YAC", "yAC", "DEGREE", "CCED", "cCED", "NTILD", "nTILD",  // 176
    "UDEX", "UDQST", "GENCUR", "POUND", "YEN", "SECT", "GUILD", "CENT",  // 184
    "aCR", "eCR", "oCR", "uCR", "aAC", "eAC", "oAC", "uAC",  // 192
    "aGR", "eGR", "oGR", "uGR", "aUM", "eUM", "oUM", "uUM",  // 200
    "ADEG", "iCR", "OCRS", "AELIG", "aDEG", "iAC", "oCRS", "aeLIG",  // 208
    "AUM", "iGR", "OUM", "UUM", "EAC", "iUM", "SHARP", "OCR",  // 216
    "AAC", "ATIL", "aTILD", "DSTR", "dSTR", "IAC", "IGR", "OAC",  // 224
    "OGR", "OTILD", "oTILD", "SCARON", "sCARON", "UAC", "YUM", "yUM",  // 232
    "THORN", "thorn", "MIDDOT", "mu", "PARA", "3ON4", "DASH", "1ON4",  // 240
    "HALF", "FEMN", "MASN", "LGUIL", "SOLID", "RGUIL", "PLMI", "A255",  // 248
};

// Same indexing as short_ascii, but the digits are spelled out: code 53 is "FIVE" here and "5"
// there, so the identifier of a one-digit token name starts with a letter. character_from_name
// searches this table only after short_ascii has given no match.
const char* const long_ascii[256] = {
    "NUL_NULL", "SOH_START_OF_HEADING", "STX_START_OF_TEXT", "ETX_END_OF_TEXT", "EOT_END_OF_TRANSMISSION", "ENQ_ENQUIRY", "ACK_ACKNOWLEDGE", "BEL_BELL",  // 0
    "BS_BACKSPACE", "HT_HORIZONTAL_TAB", "LF_LINE_FEED", "VT_VERTICAL_TAB", "FF_FORM_FEED", "CR_CARRIAGE_RETURN", "SO_SHIFT_OUT", "SI_SHIFT_IN",  // 8
    "DLE_DATA_LINK_ESCAPE", "DC1_XON", "DC2_DEVICE_CONTROL_2", "DC3_XOFF", "DC4_DEVICE_CONTROL_4", "NAK_NEGATIVE_ACKNOWLEDGE", "SYN_SYNCHRONOUS_IDLE", "ETB_END_OF_TRANSMISSION_BLOCK",  // 16
    "CAN_CANCEL", "EM_END_OF_MEDIUM", "SUB_SUBSTITUTE", "ESC_ESCAPE", "FS_FILE_SEPARATOR", "GS_GROUP_SEPERATOR", "RS_RECORD_SEPERATOR", "US_UNIT_SEPERATOR",  // 24
    "SPACE", "EXCLAMATION", "DOUBLE_QUOTES", "HASH", "DOLLAR", "PERCENT", "AMPERSAND", "APOSTROPHE",  // 32
    "LEFT_BRACKET", "RIGHT_BRACKET", "ASTERISK", "PLUS", "COMMA", "MINUS", "DOT", "SLASH",  // 40
    "ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN",  // 48
    "EIGHT", "NINE", "COLON", "SEMICOLON", "LESS_THAN", "EQUALS", "GREATER_THAN", "QUESTION_MARK",  // 56
    "AT", "A", "B", "C", "D", "E", "F", "G",  // 64
    "H", "I", "J", "K", "L", "M", "N", "O",  // 72
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 80
    "X", "Y", "Z", "LEFT_SQUARE_BRACKET", "BACKSLASH", "RIGHT_SQUARE_BRACKET", "CARET", "UNDERSCORE",  // 88
    "OPEN_SINGLE_QUOTE", "a", "b", "c", "d", "e", "f", "g",  // 96
    "h", "i", "j", "k", "l", "m", "n", "o",  // 104
    "p", "q", "r", "s", "t", "u", "v", "w",  // 112
    "x", "y", "z", "LEFT_BRACE", "VERTICAL_BAR", "RIGHT_BRACE", "TILDE", "RUBOUT",  // 120
    "ASCII_128", "ASCII_129", "ASCII_130", "ASCII_131", "ASCII_132", "ASCII_133", "ASCII_134", "ASCII_135",  // 128
    "ASCII_136", "ASCII_137", "ASCII_138", "ASCII_139", "ASCII_140", "ASCII_141", "ASCII_142", "ASCII_143",  // 136
    "ASCII_144", "ASCII_145", "ASCII_146", "ASCII_147", "ASCII_148", "ASCII_149", "ASCII_150", "ASCII_151",  // 144
    "ASCII_152", "ASCII_153", "ASCII_154", "ASCII_155", "ASCII_156", "ASCII_157", "ASCII_158", "ASCII_159",  // 152
    "ASCII_160", "A_GRAVE", "A_CIRCUMFLEX", "E_GRAVE", "E_CIRCUMFLEX", "E_UMLAUT", "I_CIRCUMFLEX", "I_UMLAUT",  // 160
    "ACUTE_ACCENT", "GRAVE_ACCENT", "CIRCUMFLEX_ACCENT", "UMLAUT_ACCENT", "TILDE_ACCENT", "U_GRAVE", "U_CIRCUMFLEX", "LIRA",  // 168
    "HIGHLINE", "Y_ACUTE", "y_ACUTE", "DEGREE", "C_CEDILLA", "c_CEDILLA", "N_TILDE", "n_TILDE",  // 176
    "UPSIDE_DOWN_EXCLAMATION", "UPSIDE_DOWN_QUESTION_MARK", "GENERAL_CURRENCY", "POUND", "YEN", "SECTION", "GUILDER", "CENT",  // 184
    "a_CIRCUMFLEX", "e_CIRCUMFLEX", "o_CIRCUMFLEX", "u_CIRCUMFLEX", "a_ACUTE", "e_ACUTE", "o_ACUTE", "u_ACUTE",  // 192
    "a_GRAVE", "e_GRAVE", "o_GRAVE", "u_GRAVE", "a_UMLAUT", "e_UMLAUT", "o_UMLAUT", "u_UMLAUT",  // 200
    "A_DEGREE", "i_CIRCUMFLEX", "O_CROSSBAR", "AE_LIGATURE", "a_DEGREE", "i_ACUTE", "o_CROSSBAR", "ae_LIGATURE",  // 208
    "A_UMLAUT", "i_GRAVE", "O_UMLAUT", "U_UMLAUT", "E_ACUTE", "i_UMLAUT", "SHARP_S", "O_CIRCUMFLEX",  // 216
    "A_ACUTE", "A_TILDE", "a_TILDE", "D_STROKE", "d_STROKE", "I_ACUTE", "I_GRAVE", "O_ACUTE",  // 224
    "O_GRAVE", "O_TILDE", "o_TILDE", "S_CARON", "s_CARON", "U_ACUTE", "Y_UMLAUT", "y_UMLAUT",  // 232
    "THORN", "thorn", "MIDDLE_DOT", "mu", "PARAGRAPH", "THREE_QUARTERS", "LONG_DASH", "ONE_QUARTER",  // 240
    "HALF", "FEMININE", "MASCULINE", "LEFT_GUILLEMET", "SOLID", "RIGHT_GUILLEMET", "PLUS_MINUS", "ASCII_255",  // 248
};

// Walks a longer name from left to right and writes an underscore only between two parts. For a+b,
// 'a' is copied, '+' adds "_PLUS" and leaves a separator pending, and 'b' writes that separator
// before itself: a_PLUS_b. Different names can give the same text, as a+b and a_PLUS_b do, so the
// result is no unique key.
std::string ident_of(const std::string& name) {
  // One character takes the long table, so "=" gives EQUALS although "==" gives EQ_EQ. The cast is
  // needed where char is signed: code 200 would otherwise index the table at -56.
  if (name.size() == 1) return long_ascii[static_cast<unsigned char>(name[0])];
  std::string result;
  // True when the last part written was a short name that still needs an underscore if a plain
  // character follows.
  bool separator_pending = false;
  for (const char ch : name) {
    const char* short_name = short_ascii[static_cast<unsigned char>(ch)];
    // A terminator in second place means a one-character name, which for letters, digits and
    // underscore is the character itself.
    if (short_name[1] == '\0') {
      // Only the first plain character after a short name gets the separator; the flag is then
      // cleared, so "+ab" gives PLUS_ab.
      if (separator_pending) {
        result += '_';
        separator_pending = false;
      }
      result += short_name[0];
    } else {
      // No underscore at the very start, and none after one that the name itself contains: "_+"
      // gives _PLUS. Between two short names this test alone places the separator, so the pending
      // flag is not looked at here.
      if (!result.empty() && result.back() != '_') result += '_';
      result += short_name;
      // The separator is left to the next character, so a name that ends here gets no trailing
      // underscore: "a+" gives a_PLUS.
      separator_pending = true;
    }
  }
  return result;
}

// The prefix also makes a valid identifier of a name that starts with a digit: "2x" gives TOK_2x.
// An empty name gives just "TOK_".
std::string define_name_of(const std::string& name) { return "TOK_" + ident_of(name); }
