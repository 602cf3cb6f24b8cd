// Reads a table set back from the joos data files: the prefix (the base name of the given
// file name) + "." + table name + ".joos.dat", from the current directory, in table order.
// Every byte of a file is compared with what the joos writer writes; a mismatch raises a
// message wrapped with the file name and the position reached.
#pragma once

#include <string>

#include "runtime/parser_tables.h"

// Loads all thirteen files into tables. app_name receives the grammar name of the app_info
// file, cut to 31 characters. debug (-G) adds a debug line when all are loaded. Returns 0;
// errors are raised.
int load_joos_table_set(const std::string& file_name, parser_tables& tables, std::string& app_name,
                        int debug = 0);

// Loads one file with its header and markers around table_reader, which reads the payload.
class joos_file;
using joos_table_reader = void (*)(joos_file& file, parser_tables& tables, std::string& app_name);
void load_java_joos_file(const std::string& file_name, joos_table_reader reader, parser_tables& tables,
                         std::string& app_name);
