// >>>> kelp cpp_case_semantics
// >>>> kelp helpers
