// generated Java parser tables: every java_ marker but the case labels (which carry
// the grammar's own code), in a file that javac compiles
// command line: kelp scoped.bnf -m java_tables.tpl -o plain.java

// source: scoped.bnf
// -------------------
// s ::= s x | x | n
// s::comment ::= # x
// n ::= /[0-9]+/
// 

class reduction
{
    int token, states, terminals;
    reduction(int token, int states, int terminals) { this.token = token; this.states = states; this.terminals = terminals; }
}
class token_text
{
    String text;
    int token;
    token_text(String text, int token) { this.text = text; this.token = token; }
}
class parser_tables
{
    class KELP
    {
        public static final String VERSION     = "kelp: Version: 4.56.2.81 64 bit, Compiled: Dec 18 2026 at 21:17:58";
        public static final String FILE_SOURCE = "scoped.bnf";
        public static final String CREATED     = "18/12/2026 at 21:23.44";

    }
    public static final String name = "scoped";

    public static final String created = "18/12/2026";

    public static final String author = "AnonymousCoder";

    public static int max_tokens = 12;

    public static       int TOK_UNKNOWN                =    0;
    public static       int TOK_ERROR                  =    1;
    public static       int TOK_EOS                    =    2;
    public static       int TOK_ANY                    =    3;
    public static       int TOK_NULL                   =    4;
    public static       int TOK_START                  =    5;
    public static final int TOK_s                      =    6;
    public static final int TOK_x                      =    7;
    public static final int TOK_n                      =    8;
    public static final int TOK_s_COLON_COLON_comment  =    9;
    public static final int TOK_HASH                   =   10;
    public static final int TOK__RX_11                 =   11;

    public static int max_standard_tokens = 4;

    public static int STANDARD_TOKEN_ERROR  = TOK_ERROR;
    public static int STANDARD_TOKEN_EOS    = TOK_EOS;
    public static int STANDARD_TOKEN_ANY    = TOK_ANY;
    public static int STANDARD_TOKEN_GOAL   = TOK_s;

    public static int max_transition_tokens = 40;
    
    public static int transition_tokens[] = {
        /*    0 @     0 */    TOK_UNKNOWN, 
        /*    1 @     1 */    TOK_s, TOK_x, TOK_n, TOK_HASH, TOK__RX_11, TOK_UNKNOWN, 
        /*    2 @     7 */    TOK_x, TOK_HASH, TOK_UNKNOWN, 
        /*    3 @    10 */    TOK_EOS, TOK_x, TOK_HASH, TOK_UNKNOWN, 
        /*    4 @    14 */    TOK_EOS, TOK_x, TOK_HASH, TOK_UNKNOWN, 
        /*    5 @    18 */    TOK_EOS, TOK_x, TOK_HASH, TOK_UNKNOWN, 
        /*    6 @    22 */    TOK_x, TOK_UNKNOWN, 
        /*    7 @    24 */    TOK_EOS, TOK_x, TOK_HASH, TOK_UNKNOWN, 
        /*    8 @    28 */    TOK_x, TOK_UNKNOWN, 
        /*    9 @    30 */    TOK_x, TOK_UNKNOWN, 
        /*   10 @    32 */    TOK_x, TOK__RX_11, TOK_UNKNOWN, 
        /*   11 @    35 */    TOK_x, TOK_UNKNOWN, 
        /*   12 @    37 */    TOK_EOS, TOK_x, TOK_UNKNOWN, 
    };

    public static int max_transition_actions = 40;
    
    public static int transition_actions[] = {
        /*    0 @     0 */       0, 
        /*    1 @     1 */       2,    3,    4,    6,    5,    0, 
        /*    2 @     7 */       7,    8,    0, 
        /*    3 @    10 */      -2,   -2,    9,    0, 
        /*    4 @    14 */      -3,   -3,    9,    0, 
        /*    5 @    18 */      -5,   -5,    9,    0, 
        /*    6 @    22 */      10,    0, 
        /*    7 @    24 */      -1,   -1,    9,    0, 
        /*    8 @    28 */      11,    0, 
        /*    9 @    30 */      12,    0, 
        /*   10 @    32 */      -4,   -4,    0, 
        /*   11 @    35 */      -4,    0, 
        /*   12 @    37 */      -4,   -4,    0, 
    };

    public static int max_transition_state_index = 14;
    
    public static int transition_state_index[] = {
             0,      1,      7,     10,     14,     18,     22,     24,     28,     30,     32,     35,     37,     40, 
    };

    public static int max_reductions = 6;
    public static int max_reduction_terminals = 2;
    
    public static reduction reductions[] = {
        /*    0 */    new reduction( TOK_UNKNOWN, 0, 0), 
        /*    1 */    new reduction( TOK_s, 2, 1), 
        /*    2 */    new reduction( TOK_s, 1, 1), 
        /*    3 */    new reduction( TOK_s, 1, 0), 
        /*    4 */    new reduction(-TOK_s_COLON_COLON_comment, 2, 2), 
        /*    5 */    new reduction( TOK_n, 1, 1), 
    };

    public static int max_string_tokens = 12;
    public static int longest_string_token = 11;
    
    public static String string_tokens[] = {
        /*    0 */ "UNKNOWN",
        /*    1 */ "ERROR",
        /*    2 */ "EOS",
        /*    3 */ "ANY",
        /*    4 */ "NULL",
        /*    5 */ "START",
        /*    6 */ "s",
        /*    7 */ "x",
        /*    8 */ "n",
        /*    9 */ "s::comment",
        /*   10 */ "#",
        /*   11 */ "/[0-9]+/", // /n/
    };

    public static int max_regex_tokens = 12;
    public static int longest_regex_token = 11;
    
    public static String regex_tokens[] = {
        /*    0 */ "UNKNOWN",
        /*    1 */ "ERROR",
        /*    2 */ "EOS",
        /*    3 */ "ANY",
        /*    4 */ "NULL",
        /*    5 */ "START",
        /*    6 */ "s",
        /*    7 */ "x",
        /*    8 */ "n",
        /*    9 */ "s::comment",
        /*   10 */ "#",
        /*   11 */ "/n/", // /[0-9]+/
    };

    public static int max_input_tokens = 4;
    public static int longest_input_token_text = 9;
    public static int longest_input_token_name = 11;
    
    public static token_text input_tokens[] = {
        /*   10 */  new token_text("#", TOK_HASH),
        /*   11 */  new token_text("/[0-9]+/", TOK__RX_11),
        /*    7 */  new token_text("x", TOK_x),
        new token_text(null, 0),
    };

    public static int max_productions = 6;
    public static int longest_production = 19;
    
    public static String productions[] = {
        /*    0 */ "",
        /*    1 */ "s ::= s x",
        /*    2 */ "s ::= x",
        /*    3 */ "s ::= n",
        /*    4 */ "s::comment ::= # x",
        /*    5 */ "n ::= /[0-9]+/",
    };

    public static int regex_lex_max_states = 3;
    public static int regex_lex_max_actions = 258;
    public static int regex_lex_chars = 256;
    public static int regex_lex_SOL = 256;
    public static int regex_lex_EOL = 257;
    
    public static int regex_lex_state_action[] = {

        //                     NUL   SOH   STX   ETX   EOT   ENQ   ACK   BEL    BS   TAB    LF    VT    FF    CR    SO    SI   DLE   XON   DC2  XOFF   DC4   NAK   SYN   ETB   CAN    EM   SUB   ESC    FS    GS    RS    US           !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /     0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?     @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O     P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _     `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o     p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~  RBOU  A128  A129  A130  A131  A132  A133  A134  A135  A136  A137  A138  A139  A140  A141  A142  A143  A144  A145  A146  A147  A148  A149  A150  A151  A152  A153  A154  A155  A156  A157  A158  A159  A160   AGR   ACR   EGR   ECR   EUM   ICR   IUM  ACUT  GRAV  CIRC  UMLA  TILD   UGR   UCR  LIRA  HIGH   YAC   yAC  DEGR  CCED  cCED  NTIL  nTIL  UDEX  UDQS  GENC  POUN   YEN  SECT  GUIL  CENT   aCR   eCR   oCR   uCR   aAC   eAC   oAC   uAC   aGR   eGR   oGR   uGR   aUM   eUM   oUM   uUM  ADEG   iCR  OCRS  AELI  aDEG   iAC  oCRS  aeLI   AUM   iGR   OUM   UUM   EAC   iUM  SHAR   OCR   AAC  ATIL  aTIL  DSTR  dSTR   IAC   IGR   OAC   OGR  OTIL  oTIL  SCAR  sCAR   UAC   YUM   yUM  THOR  thor  MIDD    mu  PARA  3ON4  DASH  1ON4  HALF  FEMN  MASN  LGUI  SOLI  RGUI  PLMI  A255   SOL,  EOL, 
        //  state token          0     1     2     3     4     5     6     7     8     9    10    11    12    13    14    15    16    17    18    19    20    21    22    23    24    25    26    27    28    29    30    31    32    33    34    35    36    37    38    39    40    41    42    43    44    45    46    47    48    49    50    51    52    53    54    55    56    57    58    59    60    61    62    63    64    65    66    67    68    69    70    71    72    73    74    75    76    77    78    79    80    81    82    83    84    85    86    87    88    89    90    91    92    93    94    95    96    97    98    99   100   101   102   103   104   105   106   107   108   109   110   111   112   113   114   115   116   117   118   119   120   121   122   123   124   125   126   127   128   129   130   131   132   133   134   135   136   137   138   139   140   141   142   143   144   145   146   147   148   149   150   151   152   153   154   155   156   157   158   159   160   161   162   163   164   165   166   167   168   169   170   171   172   173   174   175   176   177   178   179   180   181   182   183   184   185   186   187   188   189   190   191   192   193   194   195   196   197   198   199   200   201   202   203   204   205   206   207   208   209   210   211   212   213   214   215   216   217   218   219   220   221   222   223   224   225   226   227   228   229   230   231   232   233   234   235   236   237   238   239   240   241   242   243   244   245   246   247   248   249   250   251   252   253   254   255   256   257  
        //  ----- -----       ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, 
        //      0     1  //  TOK_ERROR,                  //  ERROR  ERROR
                                 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
        //      1     0  //  0,                          //  
                                 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  -10,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   -7,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
        //      2    11  //  TOK__RX_11,                 //  /n/  /[0-9]+/
                                 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    };


    public static int regex_lex_state_match[] = {

        //  state token
        //  ----- -----
        /*      0     1  */  TOK_ERROR,                  //  ERROR  ERROR
        /*      1     0  */  0,                          //  
        /*      2    11  */  TOK__RX_11,                 //  /n/  /[0-9]+/
    };

    public static int context_lex_contexts = 0;
    public static int context_lex_max_states = 0;

    public static int context_lex_state[] = {

        //              lexer state
        //  parser      -----------
        //   state          0      1      2      3      4      5      6      7      8      9  
        //  ------      -----  -----  -----  -----  -----  -----  -----  -----  -----  -----  
        /* no context lexer */     0
    };

    public static final String joos_file_extension = "joos.dat";

}
class scoped

{
    public static void main(String[] args)
    {
        System.out.println(parser_tables.max_tokens + " " + parser_tables.transition_tokens.length + " "
            + parser_tables.reductions.length + " " + parser_tables.input_tokens.length + " "
            + parser_tables.regex_lex_state_action.length + " " + parser_tables.context_lex_state.length);
    }
}
