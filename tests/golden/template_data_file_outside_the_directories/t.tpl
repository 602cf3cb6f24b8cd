// >>>> kelp java_bnf_name
// >>>> kelp joos_app_info $dir/$name.app_info.joos.dat
// >>>> kelp joos_standard_tokens out/sub/$name.standard_tokens.joos.dat
// >>>> kelp joos_productions elsewhere/$name.productions.joos.dat
