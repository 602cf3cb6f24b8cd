#include "driver/entry.h"

#include "support/app.h"
#include "support/text.h"

int kelp_main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  print("%s: Version: %s\n", app.name, app.version);
  return 0;
}
