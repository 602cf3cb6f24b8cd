// parser tables in joos data files beside the grammar
class parser_tables
{
    public static final String joos_file_extension = "joos.dat";

    public static int max_tokens = 10;

    public static       int TOK_UNKNOWN  =    0;
    public static       int TOK_ERROR    =    1;
    public static       int TOK_EOS      =    2;
    public static       int TOK_ANY      =    3;
    public static       int TOK_NULL     =    4;
    public static       int TOK_START    =    5;
    public static final int TOK_s        =    6;
    public static final int TOK_PLUS     =    7;
    public static final int TOK_n        =    8;
    public static final int TOK__RX_9    =    9;

    public static int max_standard_tokens = 4;

    public static int STANDARD_TOKEN_ERROR  = TOK_ERROR;
    public static int STANDARD_TOKEN_EOS    = TOK_EOS;
    public static int STANDARD_TOKEN_ANY    = TOK_ANY;
    public static int STANDARD_TOKEN_GOAL   = TOK_s;

}













