// The program's identity: name, version and build texts printed by -V and the templates.
#pragma once

struct appinfo {
  const char* name;     // "kelp" at the start, never argv[0]; a loaded parser may rename it
  const char* version;  // major.minor.revision.build
  const char* author;
  const char* created;
};

extern appinfo app;
