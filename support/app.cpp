#include "support/app.h"

const appinfo app = {"kelp", "4.56.2.81", "kelp developers", "2026"};
