// an earlier output, left as it is by a failed run
