
	 // >>>> kelp cpp_bnf_name
//  >>>> kelp cpp_bnf_name
x // >>>> kelp cpp_bnf_name
// >>>> kelpish cpp_bnf_name
/ >>>> kelp cpp_bnf_name
// >>>> kelp  cpp_gen_author   args are ignored
// >>>> kelp kelp_global $name:$dir:$filename:$names:$$name
  	// >>>> kelp kelp_include
	// >>>> kelp cpp_reductions
carriage return line
// >>>> kelp cpp_bnf_name
// >>>> kelp cpp_gen_author with args
// >>>> kelp unknown $name
 	 
// >>>> kelp	cpp_bnf_name
// >>>> kelp 	cpp_bnf_name
// >>>> kelp cpp_bnf_name	x
// >>>> kelp 
// >>>> kelp cpp_gen_author