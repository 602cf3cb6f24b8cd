first
// >>>> kelp helpers optional
    // >>>> kelp absent optional
// >>>> kelp absent
    // >>>> kelp helpers optional
last
// >>>> kelp absent optional