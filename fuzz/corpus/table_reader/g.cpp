// generated parser tables
#define APP_NAME "g"

#define APP_CREATED "18/12/2026"

#define APP_AUTHOR "AnonymousCoder"

#define KELP_VERSION         "kelp: Version: 4.56.2.81 64 bit, Compiled: Dec 18 2026 at 21:05:27"
#define KELP_FILE_SOURCE     "<none>"
#define KELP_FILE_CREATED    "18/12/2026 at 21:10.21"

// command line: /work/wt/fuzz/build/kelp -O -y g.bnf -m /work/wt/fuzz/tests/fixtures/tables.tpl -o g.cpp

// source: <none>
// -------------------

int max_tokens = 8;
int longest_token_name = 12;

#define TOK_UNKNOWN     0
#define TOK_ERROR       1
#define TOK_EOS         2
#define TOK_ANY         3
#define TOK_NULL        4
#define TOK_START       5
#define TOK_s           6
#define TOK_a           7

int max_standard_tokens = 4;
int longest_standard_token_name = 21;

#define STANDARD_TOKEN_ERROR  TOK_ERROR
#define STANDARD_TOKEN_EOS    TOK_EOS
#define STANDARD_TOKEN_ANY    TOK_ANY
#define STANDARD_TOKEN_GOAL   TOK_s

int max_transition_tokens = 5;

int transition_tokens[] = {
    /*    0 @     0 */    TOK_UNKNOWN, 
    /*    1 @     1 */    TOK_a, TOK_UNKNOWN, 
    /*    2 @     3 */    TOK_ANY, TOK_UNKNOWN, 
};

int max_transition_actions = 5;

int transition_actions[] = {
    /*    0 @     0 */       0, 
    /*    1 @     1 */       2,    0, 
    /*    2 @     3 */      -1,    0, 
};

int max_transition_state_index = 4;

int transition_state_index[] = {
         0,      1,      3,      5, 
};

int max_reductions = 2;
int max_reduction_terminals = 1;

reduction reductions[] = {
    /*    0 */    TOK_UNKNOWN, 0, 0, 
    /*    1 */    TOK_s, 1, 1, 
};

int max_string_tokens = 8;
int longest_string_token = 8;

char *string_tokens[] = {
    /*    0 */ "UNKNOWN",
    /*    1 */ "ERROR",
    /*    2 */ "EOS",
    /*    3 */ "ANY",
    /*    4 */ "NULL",
    /*    5 */ "START",
    /*    6 */ "s",
    /*    7 */ "a",
};

int max_regex_tokens = 8;
int longest_regex_token = 8;

char *regex_tokens[] = {
    /*    0 */ "UNKNOWN",
    /*    1 */ "ERROR",
    /*    2 */ "EOS",
    /*    3 */ "ANY",
    /*    4 */ "NULL",
    /*    5 */ "START",
    /*    6 */ "s",
    /*    7 */ "a",
};

int max_input_tokens = 2;
int longest_input_token_text = 2;
int longest_input_token_name = 6;

token_text input_tokens[] = {
    /*    7 */ "a", TOK_a,
    NULL, 0,
};

int max_productions = 2;
int longest_production = 8;

char *productions[] = {
    /*    0 */ "",
    /*    1 */ "s ::= a",
};

int semantics(int red) {
    switch (red) {
    case    1 :  //  s ::= a  
        break;


    }
    return 0;
}
int regex_lex_max_states = 2;
int regex_lex_max_actions = 258;
int regex_lex_chars = 256;
int regex_lex_SOL = 256;
int regex_lex_EOL = 257;

int regex_lex_state_action[] = {

    //                     NUL   SOH   STX   ETX   EOT   ENQ   ACK   BEL    BS   TAB    LF    VT    FF    CR    SO    SI   DLE   XON   DC2  XOFF   DC4   NAK   SYN   ETB   CAN    EM   SUB   ESC    FS    GS    RS    US           !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /     0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?     @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O     P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _     `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o     p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~  RBOU  A128  A129  A130  A131  A132  A133  A134  A135  A136  A137  A138  A139  A140  A141  A142  A143  A144  A145  A146  A147  A148  A149  A150  A151  A152  A153  A154  A155  A156  A157  A158  A159  A160   AGR   ACR   EGR   ECR   EUM   ICR   IUM  ACUT  GRAV  CIRC  UMLA  TILD   UGR   UCR  LIRA  HIGH   YAC   yAC  DEGR  CCED  cCED  NTIL  nTIL  UDEX  UDQS  GENC  POUN   YEN  SECT  GUIL  CENT   aCR   eCR   oCR   uCR   aAC   eAC   oAC   uAC   aGR   eGR   oGR   uGR   aUM   eUM   oUM   uUM  ADEG   iCR  OCRS  AELI  aDEG   iAC  oCRS  aeLI   AUM   iGR   OUM   UUM   EAC   iUM  SHAR   OCR   AAC  ATIL  aTIL  DSTR  dSTR   IAC   IGR   OAC   OGR  OTIL  oTIL  SCAR  sCAR   UAC   YUM   yUM  THOR  thor  MIDD    mu  PARA  3ON4  DASH  1ON4  HALF  FEMN  MASN  LGUI  SOLI  RGUI  PLMI  A255   SOL,  EOL, 
    //  state token          0     1     2     3     4     5     6     7     8     9    10    11    12    13    14    15    16    17    18    19    20    21    22    23    24    25    26    27    28    29    30    31    32    33    34    35    36    37    38    39    40    41    42    43    44    45    46    47    48    49    50    51    52    53    54    55    56    57    58    59    60    61    62    63    64    65    66    67    68    69    70    71    72    73    74    75    76    77    78    79    80    81    82    83    84    85    86    87    88    89    90    91    92    93    94    95    96    97    98    99   100   101   102   103   104   105   106   107   108   109   110   111   112   113   114   115   116   117   118   119   120   121   122   123   124   125   126   127   128   129   130   131   132   133   134   135   136   137   138   139   140   141   142   143   144   145   146   147   148   149   150   151   152   153   154   155   156   157   158   159   160   161   162   163   164   165   166   167   168   169   170   171   172   173   174   175   176   177   178   179   180   181   182   183   184   185   186   187   188   189   190   191   192   193   194   195   196   197   198   199   200   201   202   203   204   205   206   207   208   209   210   211   212   213   214   215   216   217   218   219   220   221   222   223   224   225   226   227   228   229   230   231   232   233   234   235   236   237   238   239   240   241   242   243   244   245   246   247   248   249   250   251   252   253   254   255   256   257  
    //  ----- -----       ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, ----, 
    //      0     1  //  TOK_ERROR,    //  ERROR  ERROR
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
    //      1     0  //  0,            //  
                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   -7,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 
};


int regex_lex_state_match[] = {

    //  state token
    //  ----- -----
    /*      0     1  */  TOK_ERROR,    //  ERROR  ERROR
    /*      1     0  */  0,            //  
};

int context_lex_contexts = 0;
int context_lex_max_states = 0;

int context_lex_state[] = {

    //              lexer state
    //  parser      -----------
    //   state          0      1      2      3      4      5      6      7      8      9  
    //  ------      -----  -----  -----  -----  -----  -----  -----  -----  -----  -----  
     /* no context lexer */     0
};

// end
