// >>>> kelp cpp_bnf_name
