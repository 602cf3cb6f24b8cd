// Announces three integers and then lists two in the array.
int max_transition_tokens = 3;
int transition_tokens[] = {
    0, 1
};
