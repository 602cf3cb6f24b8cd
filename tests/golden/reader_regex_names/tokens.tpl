// >>>> kelp cpp_tokens
