/*
 * Prints the usage text of compile mode in growing detail by level. The parts are written in order
 * from top to bottom, and the lower levels leave early, so where a line stands decides who sees
 * it. The texts are fixed strings that repeat what the option scans accept, so a change to the
 * letters in driver/compile_main.cpp or driver/entry.cpp has to be made here too.
 */
#include "driver/help_texts.h"

#include "support/common_help.h"
#include "support/options.h"
#include "support/text.h"

// Level 0 is the short form shown when the command line does not name exactly one grammar. Level
// 1, also used by --help, lists the options and examples, and 2 or more adds the experimental
// ones. For -? the level is the option's count, so giving it twice reaches level 2.
void print_compile_usage(int level) {
  print_named_lines({"\n"});
  if (level == 0)
    print_named_lines({"  %s compiles a simple BNF like grammar to (LA)LR(1) parser in C++ or Java.\n", "\n"});
  print_named_lines({"  usage: %s [-gtpxsvlcdy] grammar.bnf [-o {parser.cpp|parser.java}]\n",
               "              [{-m template_file | -M internal_template_name}]\n", "              [-GWTV-?]\n"});
  // Interpreter mode appears only in the short form; the longer ones point to -I? in their
  // introduction instead.
  if (level == 0)
    print_named_lines({"\n", "  %s -I can interpret the generated output C++/Java file.\n", "\n",
                 "  usage: %s -I interpret_source_file.cpp { -f input_file | input_string... }\n",
                 "              [-xrtasnlpvewb]\n", "              [-GWTV-?]\n"});
  print_named_lines({"\n"});
  // The short form ends here with pointers to the fuller help, before the option list begins.
  if (level == 0) {
    print_named_lines({"    Use %s -?  for more help on BNF compiler mode\n",
                 "    Use %s -I? for more help on C++ interpreter mode\n", "\n"});
    return;
  }
  // The letters given for -v must match the list in compile_hook, which raises g, t, p, x, s and
  // i. It leaves out -l, so -v does not change how the automaton is built.
  print_named_lines({"  %s compiles a simple BNF like grammar and outputs (LA)LR(1) parser source \n",
               "  code in C++ or Java with a built in lexical scanner.  You can compile the \n",
               "  resultant source code immediately with a C++ or Java compiler or you can use \n",
               "  %s -I to interpret the source file.\n", "  \n",
               "  See %s -I? for more help on interpreter mode.\n", "  \n", "  -options:\n", "\n",
               "     -g print goal token\n", "     -t print tokens\n", "     -p print productions\n",
               "     -x print transitions\n", "     -s print states\n",
               "     -i print input tokens (more useful with -s)\n", "     -v verbose, equivalent to -gtpxsi\n",
               "     -l construct an LALR(1) parser instead of an LR(1) parser\n",
               "     -c ensure token ids for single character token names = ascii of the character\n",
               "     -d list available internal templates\n", "     -k generate a context aware lexer\n",
               "     -y if a state's actions are all the same reduction, do it on any token\n"});
  print_common_option_lines();
  // The last example names no grammar: it relies on compile_main handing -M to output_template
  // when no positional argument is left.
  print_named_lines({"\n", "  Examples:\n", "\n",
               "    %s regex.bnf -o regex.cpp                -> compile regex.bnf to regex.cpp\n",
               "    %s -I regex.cpp -pp \"a*b+c?(this|that)\"  -> run the interpreter on regex.ccp with input string\n",
               "    %s regex.bnf -o regex.java               -> compile regex.bnf to regex.java\n",
               "    %s -l regex.bnf -o regex.cpp             -> compile regex.bnf as LALR (better)\n",
               "    %s -d                                    -> list available templates\n",
               "    %s -M default -o template.cpp            -> output the default template to template.cpp\n"});
  // Level 1 stops here with a closing blank line, so lines added below are seen only from level 2
  // on.
  if (level < 2) {
    print_named_lines({"\n"});
    return;
  }
  // -Ux, -Us and -Ui are the sub-letters that compile_main accepts after U, while the -C ones are
  // taken earlier, by the first pass in driver/entry.cpp.
  print_named_lines({"\n", "  Experimental and Undocumented Usage\n", "  \n", "  -options:\n", "\n", "\n",
               "     -Ux print transitions before they are LALR merged with -l\n",
               "     -Us print states before they are LALR merged with -l\n",
               "     -Ui print input tokens before they are LALR merged with -l\n", "\n",
               "     -Cx enables printing of transitions within the compiler\n",
               "     -Cp enables printing of the parse tree within the compiler\n"});
  // Printed on its own because it needs a number: the limit comes from max_trace_level, so the
  // text follows that constant.
  print("     -Ct enables lex (token) debugging within the compiler, up to %d t's\n", max_trace_level);
  // -X needs -O because only xbnf_kelp passes the extensions setting to its reader. The -C traces
  // are the reverse: only bnf_kelp hands them on, so they do nothing together with -O.
  print_named_lines({"     -CM enables all lex (token) debugging within the compiler\n", "\n",
               "     -O switches back to the old BNF parser.  Used for testing the new \n",
               "        BNF parser is identical.  No real reason to use -O unless you \n",
               "        have found some spectacular bug with the new BNF parser.\n", "\n",
               "     -X enables regex-like extensions to token names.  Needs -O.\n", "\n",
               "        Tokens ending in a regex like character * + ? - adds another \n",
               "        two productions as follows:\n", "\n",
               "          LHS ::= RHS* ...  adds  RHS* ::= RHS* RHS | NULL\n",
               "          LHS ::= RHS+ ...  adds  RHS+ ::= RHS+ RHS | RHS\n",
               "          LHS ::= RHS- ...  adds  RHS- ::= RHS RHS- | RHS\n",
               "          LHS ::= RHS? ...  adds  RHS? ::= RHS | NULL\n", "\n",
               "        And while this sounds like a nifty idea, it actually can create \n",
               "        conflicts fairly easily because of the extra intermediate non-terminal \n",
               "        in the heirachy.  :(\n", "\n",
               "     -R switches to regex test mode, for more info on -R, use -R?\n", "\n",
               "     -L switches to lex test mode, for more info on -L, use -L?\n", "\n"});
}
