// The program's identity: name, version and build texts printed by -V and the templates.
#pragma once

struct appinfo {
  const char* name;     // "kelp", fixed at build time, never argv[0]
  const char* version;  // major.minor.revision.build
  const char* author;
  const char* created;
};

extern const appinfo app;
