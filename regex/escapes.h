// Decoding of the escape sequences that the lexer test mode accepts in its input string (-e,
// -E). One pass from left to right; what a decoded character is never gets decoded again.
#pragma once

#include <string>

// With e the escape character: e n, e r, e t give a line feed, a carriage return, a tab;
// e x starts a hexadecimal group of at most two digits 1-9, A-F, a-f (a 0 or any other
// character ends the group and is read as ordinary text) that yields the character of that
// code, or the letter x when the group is empty; e 0 yields nothing (a NUL would end the
// input); e followed by any other character c yields c; a final lone e is dropped.
std::string decode_escapes(const std::string& text, char e);
