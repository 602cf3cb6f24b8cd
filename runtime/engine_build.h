// The parse engine's tables (engine.h) made from a parser table set, and checked once: a set
// that the engine cannot run exactly as the parser class would (runs out of order or outside
// the tables, targets beyond the states, a reduction the tables lack) is refused, and the
// caller keeps to the parser class.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine.h"
#include "parser_tables.h"

// The arrays of a prepared table set; tables points into them (and into the names of the
// parser table set, which must outlive it).
struct engine_table_data {
  std::vector<int> dense, pairs, any_actions, reductions, cells, direct, byte_class;
  std::vector<unsigned char> on_terminal;
  engine_tables tables;
};

// Fills data from t; false (with the reason in why) when the engine cannot take the set.
// ignore_context: the context-aware start rows are not used (kelp -k). Dense action rows are
// made when they hold at most dense_limit entries (by default 16 MiB of them); beyond that the
// runs are searched.
bool build_engine_tables(const parser_tables& t, engine_table_data& data, std::string& why,
                         bool ignore_context = false, std::size_t dense_limit = std::size_t{1} << 22);

// The lexer part alone, for scanning without a parser (engine::scan); false when the set has
// no lexer rows.
bool build_engine_lexer(const parser_tables& t, engine_table_data& data, bool ignore_context = false);
