// Entry point: everything lives in driver/entry.cpp so that the tests can reach it.
#include "driver/entry.h"

int main(int argc, char** argv) { return kelp_main(argc, argv); }
