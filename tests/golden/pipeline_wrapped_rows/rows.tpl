// rows wrap before column 120
	// >>>> kelp cpp_transition_tokens
	// >>>> kelp cpp_transition_actions
	// >>>> kelp cpp_transition_state_index
