// >>>> kelp cpp_bnf_source
// >>>> kelp names dir=[$dir] name=[$name] filename=[$filename]
