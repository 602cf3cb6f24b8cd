// generated parser tables
// >>>> kelp cpp_bnf_name
// >>>> kelp cpp_bnf_created
// >>>> kelp cpp_gen_author
// >>>> kelp cpp_kelp_info
// >>>> kelp cpp_command_line
// >>>> kelp cpp_bnf_source
// >>>> kelp cpp_tokens
// >>>> kelp cpp_transition_tokens
// >>>> kelp cpp_transition_actions
// >>>> kelp cpp_transition_state_index
// >>>> kelp cpp_reductions
// >>>> kelp cpp_string_tokens
// >>>> kelp cpp_regex_tokens
// >>>> kelp cpp_input_tokens
// >>>> kelp cpp_productions
int semantics(int red) {
    switch (red) {
    // >>>> kelp cpp_case_semantics
    }
    return 0;
}
// >>>> kelp cpp_regex_lex
// >>>> kelp cpp_context_lex_state
// end
