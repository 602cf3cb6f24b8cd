
	 #define APP_NAME "scan"

//  >>>> kelp cpp_bnf_name
x // >>>> kelp cpp_bnf_name
// >>>> kelpish cpp_bnf_name
/ >>>> kelp cpp_bnf_name
#define APP_AUTHOR "AnonymousCoder"

// >>>> kelp kelp_global scan:.:scan.bnf:scans:$scan
  	#include <one>
  	#include <two>

	int max_reductions = 3;
	int max_reduction_terminals = 1;
	
	reduction reductions[] = {
	    /*    0 */    TOK_UNKNOWN, 0, 0, 
	    /*    1 */    TOK_s, 2, 1, 
	    /*    2 */    TOK_s, 1, 1, 
	};

carriage return line
#define APP_NAME "scan"

#define APP_AUTHOR "AnonymousCoder"

// >>>> kelp unknown scan
 	 
// >>>> kelp	cpp_bnf_name
// >>>> kelp 	cpp_bnf_name
// >>>> kelp cpp_bnf_name	x
// >>>> kelp 
#define APP_AUTHOR "AnonymousCoder"
