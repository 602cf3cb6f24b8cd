// generated parser tables
#define APP_NAME "calc"

#define APP_CREATED "18/12/2026"

#define APP_AUTHOR "AnonymousCoder"

#define KELP_VERSION         "kelp: Version: 4.56.2.81 64 bit, Compiled: Dec 18 2026 at 21:05:27"
#define KELP_FILE_SOURCE     "<none>"
#define KELP_FILE_CREATED    "18/12/2026 at 21:10.21"

// command line: /work/wt/fuzz/build/kelp -O calc.bnf -m /work/wt/fuzz/tests/fixtures/tables.tpl -o calc.cpp

// source: <none>
// -------------------

int max_tokens = 19;
// The longest_ values in these tables are one more than the length of the longest entry as spelled
// in the source. Here the name of token 18 has 83 characters, which gives 84.
int longest_token_name = 84;

// Token codes run without gaps from 0 to 18, matching max_tokens, and serve as indexes into
// string_tokens and regex_tokens. Code 0 also ends each row of transition_tokens, so it can't
// stand for a real input symbol there.
#define TOK_UNKNOWN                                                                             0
#define TOK_ERROR                                                                               1
#define TOK_EOS                                                                                 2
#define TOK_ANY                                                                                 3
#define TOK_NULL                                                                                4
#define TOK_START                                                                               5
// From here the codes belong to the grammar, terminals and nonterminals mixed, in the order in
// which they first appear in the productions: calc and expr come from production 1, then + and
// term from production 2. Inserting a symbol shifts the codes after it, and with them the rows of
// the name tables and the negative entries of the lexer table.
#define TOK_calc                                                                                6
#define TOK_expr                                                                                7
#define TOK_PLUS                                                                                8
#define TOK_term                                                                                9
// One code serves both subtraction and negation; the lexer doesn't tell them apart. The parser
// state does: in state 1 this token leads to state 5, which expects a factor, while in state 2 it
// leads to state 11, which expects a term.
#define TOK_MINUS                                                                              10
#define TOK_ASTERISK                                                                           11
#define TOK_factor                                                                             12
#define TOK_SLASH                                                                              13
#define TOK_primary                                                                            14
#define TOK_number                                                                             15
#define TOK_LEFT_BRACKET                                                                       16
#define TOK_RIGHT_BRACKET                                                                      17
// The only terminal matched by a pattern rather than by fixed text. Its name spells out the
// pattern /[0-9]+(\.[0-9]+)?/ character by character, with runs such as LSB for the opening square
// bracket and QUST for the question mark.
#define TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH    18

// Counts the four STANDARD_TOKEN_ aliases below, not the six codes from TOK_UNKNOWN to TOK_START.
int max_standard_tokens = 4;
int longest_standard_token_name = 21;

// These aliases give fixed names to codes, so that code using them need not know this grammar's
// own token names.
#define STANDARD_TOKEN_ERROR  TOK_ERROR
#define STANDARD_TOKEN_EOS    TOK_EOS
#define STANDARD_TOKEN_ANY    TOK_ANY
// The goal is the left side of production 1, so this alias is the one of the four that depends on
// the grammar.
#define STANDARD_TOKEN_GOAL   TOK_calc

// Size of transition_tokens with the closing 0 of each row counted in: the last row starts at 240
// and holds 6 entries, giving 246.
int max_transition_tokens = 246;

// One row per parser state, holding the tokens that state accepts in ascending code order, closed
// by TOK_UNKNOWN. The notes give the state and its offset, so state 2 begins at 10. Many states
// come in pairs that differ in what may follow: state 3 and state 16 both stand after a term, but
// 3 lists TOK_EOS because it is outside parentheses and 16 lists TOK_RIGHT_BRACKET because it is
// inside. No row holds both, so an unmatched closing bracket finds no entry.
int transition_tokens[] = {
    /*    0 @     0 */    TOK_UNKNOWN, 
    /*    1 @     1 */    TOK_expr, TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*    2 @    10 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_UNKNOWN, 
    /*    3 @    14 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*    4 @    20 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*    5 @    26 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*    6 @    33 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*    7 @    39 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*    8 @    45 */    TOK_expr, TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*    9 @    54 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   10 @    60 */    TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   11 @    68 */    TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   12 @    76 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   13 @    83 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   14 @    90 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   15 @    96 */    TOK_PLUS, TOK_MINUS, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   16 @   100 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   17 @   106 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   18 @   112 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   19 @   119 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   20 @   125 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   21 @   131 */    TOK_expr, TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   22 @   140 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   23 @   146 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   24 @   152 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   25 @   158 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   26 @   164 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   27 @   170 */    TOK_EOS, TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_UNKNOWN, 
    /*   28 @   176 */    TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   29 @   184 */    TOK_term, TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   30 @   192 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   31 @   199 */    TOK_MINUS, TOK_factor, TOK_primary, TOK_number, TOK_LEFT_BRACKET, 
                          TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH, 
                          TOK_UNKNOWN, 
    /*   32 @   206 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   33 @   212 */    TOK_PLUS, TOK_MINUS, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   34 @   216 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   35 @   222 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   36 @   228 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   37 @   234 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
    /*   38 @   240 */    TOK_PLUS, TOK_MINUS, TOK_ASTERISK, TOK_SLASH, TOK_RIGHT_BRACKET, TOK_UNKNOWN, 
};

// Must equal max_transition_tokens, because the two arrays are read side by side with the same
// index.
int max_transition_actions = 246;

// The entry at an offset belongs to the token at the same offset in transition_tokens. A positive
// number is the next state, a negative one the production to reduce by, and 0 closes the row. In
// state 2, at offset 10, end of input gives -1, reducing calc ::= expr, and + gives state 10.
// Precedence lives here too: state 23, after expr + term, moves to state 12 on * but reduces by
// production 2 on another +, so products are finished before sums, and equal operators group from
// the left.
int transition_actions[] = {
    /*    0 @     0 */       0, 
    /*    1 @     1 */       2,    3,    5,    4,    6,    7,    8,    9,    0, 
    /*    2 @    10 */      -1,   10,   11,    0, 
    /*    3 @    14 */      -4,   -4,   -4,   12,   13,    0, 
    /*    4 @    20 */      -7,   -7,   -7,   -7,   -7,    0, 
    /*    5 @    26 */       5,   14,    6,    7,    8,    9,    0, 
    /*    6 @    33 */      -9,   -9,   -9,   -9,   -9,    0, 
    /*    7 @    39 */     -10,  -10,  -10,  -10,  -10,    0, 
    /*    8 @    45 */      15,   16,   18,   17,   19,   20,   21,   22,    0, 
    /*    9 @    54 */     -12,  -12,  -12,  -12,  -12,    0, 
    /*   10 @    60 */      23,    5,    4,    6,    7,    8,    9,    0, 
    /*   11 @    68 */      24,    5,    4,    6,    7,    8,    9,    0, 
    /*   12 @    76 */       5,   25,    6,    7,    8,    9,    0, 
    /*   13 @    83 */       5,   26,    6,    7,    8,    9,    0, 
    /*   14 @    90 */      -8,   -8,   -8,   -8,   -8,    0, 
    /*   15 @    96 */      28,   29,   27,    0, 
    /*   16 @   100 */      -4,   -4,   30,   31,   -4,    0, 
    /*   17 @   106 */      -7,   -7,   -7,   -7,   -7,    0, 
    /*   18 @   112 */      18,   32,   19,   20,   21,   22,    0, 
    /*   19 @   119 */      -9,   -9,   -9,   -9,   -9,    0, 
    /*   20 @   125 */     -10,  -10,  -10,  -10,  -10,    0, 
    /*   21 @   131 */      33,   16,   18,   17,   19,   20,   21,   22,    0, 
    /*   22 @   140 */     -12,  -12,  -12,  -12,  -12,    0, 
    /*   23 @   146 */      -2,   -2,   -2,   12,   13,    0, 
    /*   24 @   152 */      -3,   -3,   -3,   12,   13,    0, 
    /*   25 @   158 */      -5,   -5,   -5,   -5,   -5,    0, 
    /*   26 @   164 */      -6,   -6,   -6,   -6,   -6,    0, 
    /*   27 @   170 */     -11,  -11,  -11,  -11,  -11,    0, 
    /*   28 @   176 */      34,   18,   17,   19,   20,   21,   22,    0, 
    /*   29 @   184 */      35,   18,   17,   19,   20,   21,   22,    0, 
    /*   30 @   192 */      18,   36,   19,   20,   21,   22,    0, 
    /*   31 @   199 */      18,   37,   19,   20,   21,   22,    0, 
    /*   32 @   206 */      -8,   -8,   -8,   -8,   -8,    0, 
    /*   33 @   212 */      28,   29,   38,    0, 
    /*   34 @   216 */      -2,   -2,   30,   31,   -2,    0, 
    /*   35 @   222 */      -3,   -3,   30,   31,   -3,    0, 
    /*   36 @   228 */      -5,   -5,   -5,   -5,   -5,    0, 
    /*   37 @   234 */      -6,   -6,   -6,   -6,   -6,    0, 
    /*   38 @   240 */     -11,  -11,  -11,  -11,  -11,    0, 
};

// One more than the 39 states, 0 to 38, for the end marker in the last place.
int max_transition_state_index = 40;

// Offset at which each state's row begins in both transition arrays. Row s covers the entries from
// index[s] up to, but not including, index[s + 1]; state 2 spans 10 to 13, four entries with the
// closing 0. The final 246 gives state 38 an end in the same way. A change in the length of any
// row moves all later offsets.
int transition_state_index[] = {
         0,      1,     10,     14,     20,     26,     33,     39,     45,     54,     60,     68,     76,     83, 
        90,     96,    100,    106,    112,    119,    125,    131,    140,    146,    152,    158,    164,    170, 
       176,    184,    192,    199,    206,    212,    216,    222,    228,    234,    240,    246, 
};

// Counts row 0 as well, so the valid production numbers are 1 to 12.
int max_reductions = 13;
// Reached only by production 11, whose two brackets are both terminals.
int max_reduction_terminals = 2;

// Each row gives the symbol produced, the number of symbols on the right side, and how many of
// those are terminals. Production 5, term ::= term * factor, is 3 and 1: three states come off the
// parse stack, and the state then uncovered supplies the transition on TOK_term. Row 0 is a filler
// that lets production numbers index the table directly. The rows are flat initializers without
// inner braces, so a missing value would shift all that follow.
reduction reductions[] = {
    /*    0 */    TOK_UNKNOWN, 0, 0, 
    /*    1 */    TOK_calc, 1, 0, 
    /*    2 */    TOK_expr, 3, 1, 
    /*    3 */    TOK_expr, 3, 1, 
    /*    4 */    TOK_expr, 1, 0, 
    /*    5 */    TOK_term, 3, 1, 
    /*    6 */    TOK_term, 3, 1, 
    /*    7 */    TOK_term, 1, 0, 
    /*    8 */    TOK_factor, 2, 1, 
    /*    9 */    TOK_factor, 1, 0, 
    /*   10 */    TOK_primary, 1, 0, 
    /*   11 */    TOK_primary, 3, 2, 
    /*   12 */    TOK_number, 1, 1, 
};

// Equals max_tokens, as the table has a row for each code, nonterminals included.
int max_string_tokens = 19;
// The pattern for token 18 takes 20 characters in the source, its doubled backslash counted as
// two, plus one.
int longest_string_token = 21;

// Display text by token code, with terminals shown as they are written in the grammar. The order
// must follow the TOK_ values, since the position is the only link between them. In row 18 the
// doubled backslash is C++ escaping, so the string itself holds a single one.
char *string_tokens[] = {
    /*    0 */ "UNKNOWN",
    /*    1 */ "ERROR",
    /*    2 */ "EOS",
    /*    3 */ "ANY",
    /*    4 */ "NULL",
    /*    5 */ "START",
    /*    6 */ "calc",
    /*    7 */ "expr",
    /*    8 */ "+",
    /*    9 */ "term",
    /*   10 */ "-",
    /*   11 */ "*",
    /*   12 */ "factor",
    /*   13 */ "/",
    /*   14 */ "primary",
    /*   15 */ "number",
    /*   16 */ "(",
    /*   17 */ ")",
    /*   18 */ "/[0-9]+(\\.[0-9]+)?/", // /number/
};

int max_regex_tokens = 19;
// Smaller than longest_string_token because row 18 here is "/number/", 8 characters plus one.
int longest_regex_token = 9;

// Same rows as string_tokens except for row 18, which shows the pattern by its name instead of its
// text. The trailing note in each table gives the other one's spelling.
char *regex_tokens[] = {
    /*    0 */ "UNKNOWN",
    /*    1 */ "ERROR",
    /*    2 */ "EOS",
    /*    3 */ "ANY",
    /*    4 */ "NULL",
    /*    5 */ "START",
    /*    6 */ "calc",
    /*    7 */ "expr",
    /*    8 */ "+",
    /*    9 */ "term",
    /*   10 */ "-",
    /*   11 */ "*",
    /*   12 */ "factor",
    /*   13 */ "/",
    /*   14 */ "primary",
    /*   15 */ "number",
    /*   16 */ "(",
    /*   17 */ ")",
    /*   18 */ "/number/", // /[0-9]+(\\.[0-9]+)?/
};

// Seven terminals plus the closing NULL row.
int max_input_tokens = 8;
int longest_input_token_text = 21;
// Same value as longest_token_name, because the longest name overall is that of a terminal.
int longest_input_token_name = 84;

// Pairs the text of each terminal with its code, leaving out nonterminals and the codes 0 to 5.
// The rows are in ascending order of their text rather than by code, which is why the numbers in
// the notes jump; "/" comes before the longer text that begins with it. The NULL text marks the
// end, so a loop can stop without the count.
token_text input_tokens[] = {
    /*   16 */ "(", TOK_LEFT_BRACKET,
    /*   17 */ ")", TOK_RIGHT_BRACKET,
    /*   11 */ "*", TOK_ASTERISK,
    /*    8 */ "+", TOK_PLUS,
    /*   10 */ "-", TOK_MINUS,
    /*   13 */ "/", TOK_SLASH,
    /*   18 */ "/[0-9]+(\\.[0-9]+)?/", TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH,
    NULL, 0,
};

// Matches max_reductions, since both tables have one row per production plus the unused row 0.
int max_productions = 13;
// Set by production 12, which takes 33 characters in the source with its four backslashes, plus
// one.
int longest_production = 34;

// Text of each production, under the same number as in reductions, in the case labels of semantics
// and, negated, in transition_actions. The layering from expr through term and factor to primary
// is what gives * and / precedence over + and -. Row 12 is escaped twice, so the string holds two
// backslashes where string_tokens holds one.
char *productions[] = {
    /*    0 */ "",
    /*    1 */ "calc ::= expr",
    /*    2 */ "expr ::= expr + term",
    /*    3 */ "expr ::= expr - term",
    /*    4 */ "expr ::= term",
    /*    5 */ "term ::= term * factor",
    /*    6 */ "term ::= term / factor",
    /*    7 */ "term ::= factor",
    /*    8 */ "factor ::= - factor",
    /*    9 */ "factor ::= primary",
    /*   10 */ "primary ::= number",
    /*   11 */ "primary ::= ( expr )",
    /*   12 */ "number ::= /[0-9]+(\\\\.[0-9]+)?/",
};

// Carries out the arithmetic for the production numbered red, keeping operands in calc_values. An
// expr, term, factor, primary or number that has been reduced has one value there, and the value
// reduced last is at the back. For 2+3*4 the values 2, 3 and 4 are pushed, production 5 turns 3
// and 4 into 12, production 2 turns 2 and 12 into 14, and production 1 prints it. Productions must
// be run in the order of reduction, or operands would be paired wrongly.
int semantics(int red) {
    switch (red) {
    case    1 :  //  calc ::= expr  
    {
        // Takes the finished result off, so no operand of this expression stays behind. With %g at
        // most six significant digits appear: 1234567 is printed as 1.23457e+06.
        std::printf("%g\n", calc_pop());
    }
        break;

    case    2 :  //  expr ::= expr + term  
    {
        // The right operand was reduced last, so it comes off first; the left one is then at the
        // back and is overwritten with the sum. Two values become one, matching the single expr
        // that replaces three symbols.
        double right = calc_pop();
        calc_values.back() += right;
    }
        break;

    case    3 :  //  expr ::= expr - term  
    {
        // Order matters here, unlike for addition: for 8-3 the pop yields 3 and the 8 left in
        // place becomes 5. A chain such as 8-3-2 arrives as two reductions from the left, giving 5
        // and then 3.
        double right = calc_pop();
        calc_values.back() -= right;
    }
        break;

    // A term that becomes an expr keeps its value, so the entry already in calc_values simply
    // counts for the new symbol. The other empty cases rest on the same rule; popping or pushing
    // in one would upset the balance.
    case    4 :  //  expr ::= term  
        break;

    case    5 :  //  term ::= term * factor  
    {
        // Both factors are complete by now, including any sign or bracketed expression, because
        // each was reduced before this production could be.
        double right = calc_pop();
        calc_values.back() *= right;
    }
        break;

    case    6 :  //  term ::= term / factor  
    {
        // The divisor is on top and the dividend beneath it, so 8/2 pops 2 and leaves 4. The
        // division is in floating point: 7/2 gives 3.5, and a zero divisor yields an infinity or
        // NaN under IEEE arithmetic instead of an integer trap.
        double right = calc_pop();
        calc_values.back() /= right;
    }
        break;

    case    7 :  //  term ::= factor  
        break;

    case    8 :  //  factor ::= - factor  
    {
        // Negation has one operand, so it is changed in place and the number of values stays the
        // same. The sign binds tighter than * because state 14 reduces on every token it accepts:
        // -2*3 is (-2)*3. As the rule is recursive on the right, --5 negates twice and returns 5.
        calc_values.back() = -calc_values.back();
    }
        break;

    case    9 :  //  factor ::= primary  
        break;

    // Shares the empty body below with production 11. Brackets steer only the order of reductions
    // and have no value of their own, so the value of the inner expr passes through untouched.
    case   10 :  //  primary ::= number  
    case   11 :  //  primary ::= ( expr )  
        break;

    case   12 :  //  number ::= /[0-9]+(\\.[0-9]+)?/  
    {
        // The one place where a value enters calc_values. Production 12 has a single terminal, so
        // its text is at index 0. The pattern admits no sign, which means negative numbers arise
        // only through production 8 or arithmetic. A literal too large for a double makes
        // std::stod throw std::out_of_range.
        calc_values.push_back(std::stod(std::string(argv[0])));
    }
        break;


    }
    // Reached by every case, and also by a number without a case, such as 0, which changes
    // nothing.
    return 0;
}
// Counts state 0, so the states that do any matching are 1 to 4.
int regex_lex_max_states = 5;
// Width of one row: 256 byte values plus the two columns for SOL and EOL.
int regex_lex_max_actions = 258;
int regex_lex_chars = 256;
// SOL and EOL lie just past the byte values, so no input byte can collide with them. Both columns
// are 0 in every row, as no pattern here is tied to the start or end of a line.
int regex_lex_SOL = 256;
int regex_lex_EOL = 257;

// Flat table of 5 rows by 258 columns; the entry for a state and character is at state * 258 +
// character, with bytes counted as 0 to 255. A positive entry is the next state, a negative one
// completes the token with that code, and 0 means no move. From state 1, ( gives -16 at once,
// while a digit leads to state 2. For 12.5 the states are 2, 2, 3 and 4. State 1 has 0 for a dot,
// so .5 can't begin a number, and 0 for blanks and line ends too.
int regex_lex_state_action[] = {

    //                     NUL   SOH   STX   ETX   EOT   ENQ   ACK   BEL    BS   TAB    LF    VT    FF    CR    SO    SI   DLE   XON   DC2  XOFF   DC4   NAK   SYN   ETB   CAN    EM   SUB   ESC    FS    GS    RS    US           !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /     0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?     @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O     P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _     `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o     p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~  RBOU  A128  A129  A130  A131  A132  A133  A134  A135  A136  A137  A138  A139  A140  A141  A142  A143  A144  A145  A146  A147  A148  A149  A150  A151  A152  A153  A154  A155  A156  A157  A158  A159  A160   AGR   ACR   EGR   ECR   EUM   ICR   IUM  ACUT  GRAV  CIRC  UMLA  TILD   UGR   UCR  LIRA  HIGH   YAC   yAC  DEGR  CCED  cCED  NTIL  nTIL  UDEX  UDQS  GENC  POUN   YEN  SECT  GUIL  CENT   aCR   eCR   oCR   uCR   aAC   eAC   oAC   uAC   aGR   eGR   oGR   uGR   aUM   eUM   oUM   uUM  ADEG   iCR  OCRS  AELI  aDEG   iAC  oCRS  aeLI   AUM   iGR   OUM   UUM   EAC   iUM  SHAR   OCR   AAC  ATIL  aTIL  DSTR  dSTR   IAC   IGR   OAC   OGR  OTIL  oTIL  SCAR  sCAR   UAC   YUM   yUM  THOR  thor  MIDD    mu  PARA  3ON4  DASH  1ON4  HALF  FEMN  MASN  LGUI  SOLI  RGUI  PLMI  A255   SOL,  EOL, 
    //  state token          0     1     2     3     4     5     6     7     8     9    10    11    12    13    14    15    16    17    18    19    20    21    22    23    24    25    26    27    28    29    30    31    32    33    34    35    36    37    38    39    40    41    42    43    44    45    46    47    48    49    50    51    52    53    54    55    56    57    58    59    60    61    62    63    64    65    66    67    68    69    70    71    72    73    74    75    76    77    78    79    80    81    82    83    84    85    86    87    88    89    90    91    92    93    94    95    96    97    98    99   100   101   102   103   104   105   106   107   108   109   110   111   112   113   114   115   116   117   118   119   120   121   122   123   124   125   126   127   128   129   130   131   132   133   134   135   136   137   138   139   140   141   142   143   144   145   146   147   148   149   150   151   152   153   154   155   156   157   158   159   160   161   162   163   164   165   166   167   168   169   170   171   172   173   174   175   176   177   178   179   180   181   182   183   184   185   186   187   188   189   190   191   192   193   194   195   196   197   198   199   200   201   202   203   204   205   206   207   208   209   210   211   212   213   214   215   216   217   218   219   220   221   222   223   224   225   226   227   228   229   230   231   232   233   234   235   236   237   238   239   240   241   242   243   244   245   246   247   248   249   250   251   252   253   254   255   256   257  
    //  ----- -----       ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, 
    //      0     1  //  TOK_ERROR,                                                                            //  ERROR  ERROR
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    //      1     0  //  0,                                                                                    //  
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  -16,  -17,  -11,   -8,    0,  -10,    0,  -13,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    //      2    18  //  TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH,  //  /number/  /[0-9]+(\\.[0-9]+)?/
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    3,    0,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    //      3     0  //  0,                                                                                    //  
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    4,    4,    4,    4,    4,    4,    4,    4,    4,    4,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    //      4    18  //  TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH,  //  /number/  /[0-9]+(\\.[0-9]+)?/
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    4,    4,    4,    4,    4,    4,    4,    4,    4,    4,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
};


// Token recognized when matching stops in a given state, or 0 if that state is no valid end.
// States 2 and 4 both yield the number token, for 12 and for 12.5. State 3 has just passed the dot
// and needs a digit, so in 12. the longest part that ends in a matching state is 12. Fixed symbols
// such as + don't appear, since their negative entries already name the token.
int regex_lex_state_match[] = {

    //  state token
    //  ----- -----
    /*      0     1  */  TOK_ERROR,                                                                            //  ERROR  ERROR
    /*      1     0  */  0,                                                                                    //  
    /*      2    18  */  TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH,  //  /number/  /[0-9]+(\\.[0-9]+)?/
    /*      3     0  */  0,                                                                                    //  
    /*      4    18  */  TOK_SLASH_LSB_0_MINUS_9_RSB_PLUS_LRB_BKSL_DOT_LSB_0_MINUS_9_RSB_PLUS_RRB_QUST_SLASH,  //  /number/  /[0-9]+(\\.[0-9]+)?/
};

// Zero contexts and zero states mark the context table as absent, so these counts, not the size of
// the array, tell whether there is anything to read.
int context_lex_contexts = 0;
int context_lex_max_states = 0;

// The single 0 is a placeholder that gives the array one element, as standard C++ doesn't allow an
// array of length zero. It is not a row for parser state 0.
int context_lex_state[] = {

    //              lexer state
    //  parser      -----------
    //   state          0      1      2      3      4      5      6      7      8      9  
    //  ------      -----  -----  -----  -----  -----  -----  -----  -----  -----  -----  
     /* no context lexer */     0
};

// end
