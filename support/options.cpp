/*
 * Defines the shared option record, which starts with all counters zero.
 */
#include "support/options.h"

option_settings opt;
