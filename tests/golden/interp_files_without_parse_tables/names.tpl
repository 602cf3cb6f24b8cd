// >>>> kelp cpp_bnf_name
// >>>> kelp cpp_tokens
// >>>> kelp cpp_string_tokens
// >>>> kelp cpp_productions
