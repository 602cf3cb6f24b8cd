// Token numbering, token lookup, the duplicate rule for productions, code-block trimming and
// the one-line production text.
#include "grammar/grammar.h"

#include <string>
#include <unordered_set>

#include "runtime/char_names.h"
#include "support/text.h"

std::uint32_t process_token_counter = 0;

token* create_token(std::uint32_t id, const std::string& name, bool nullable, bool real) {
  token* t = new token;
  t->id = id;
  t->name = name;
  t->friendly_name = name;
  t->ident = ident_of(name);
  t->define_name = define_name_of(name);
  t->printable_name = escape_string(name);
  t->printable_friendly_name = t->printable_name;
  t->nullable = nullable ? 1 : 0;
  t->real = real ? 1 : 0;
  return t;
}

void token_table::init(std::uint32_t b) {
  tokens.clear();
  goal = nullptr;
  add_standard_tokens(b);
}

void token_table::add_standard_tokens(std::uint32_t b) {
  base = b;
  auto standard = [&](std::uint32_t offset, const char* name) {
    token* t = create_token(b + offset, name, offset == standard_null, false);
    tokens.append(t);
    return t;
  };
  // Created in number order; the references keep their own order.
  unknown = standard(standard_unknown, "UNKNOWN");
  error = standard(standard_error, "ERROR");
  eos = standard(standard_eos, "EOS");
  any = standard(standard_any, "ANY");
  null = standard(standard_null, "NULL");
  start = standard(standard_start, "START");
  next_id = b + standard_token_count;
}

token* token_table::find(const std::string& name) const {
  // An index over the list, so that a grammar of many tokens is read in near linear time.
  if (indexed_ > tokens.count()) {
    by_name_.clear();
    indexed_ = 0;
  }
  for (; indexed_ < tokens.count(); ++indexed_) {
    token* t = tokens.get(static_cast<long long>(indexed_));
    if (t->real) by_name_.emplace(t->name, t);
  }
  const auto found = by_name_.find(name);
  if (found != by_name_.end() && found->second->real && found->second->name == name) return found->second;
  if (found == by_name_.end()) return nullptr;
  // A token renamed since it was indexed: the plain search, and a fresh index next time.
  indexed_ = tokens.count() + 1;
  for (token* t : tokens)
    if (t->real && t->name == name) return t;
  return nullptr;
}

void token_table::make_define_names_unique() {
  std::unordered_set<std::string> taken;
  for (token* t : tokens) {
    if (taken.insert(t->define_name).second) continue;
    std::string name = t->define_name + "_" + std::to_string(t->id);
    while (!taken.insert(name).second) name += "_";
    t->define_name = name;
  }
}

token* token_table::find_or_create(const std::string& name, std::uint32_t* holder) {
  if (token* t = find(name)) return t;
  std::uint32_t& counter = holder ? *holder : process_token_counter;
  token* t = create_token(counter++, name, false, true);
  tokens.append(t);
  return t;
}

namespace {
std::string id_key(const production& p) {
  std::string key;
  for (std::uint32_t i = 0; i < p.tokens.count(); ++i) key += std::to_string(p.tokens.get(i)->id) + ',';
  return key;
}
}  // namespace

production* production_table::find_duplicate(const production& p) const {
  // An index by the id sequence, so that reading many productions stays near linear.
  if (indexed_ > productions.count()) {
    by_ids_.clear();
    indexed_ = 0;
  }
  for (; indexed_ < productions.count(); ++indexed_) {
    production* q = productions.get(static_cast<long long>(indexed_));
    by_ids_.emplace(id_key(*q), q);
  }
  const std::string key = id_key(p);
  const auto found = by_ids_.find(key);
  if (found == by_ids_.end()) return nullptr;
  if (id_key(*found->second) == key) return found->second;
  // Ids changed since the index was made: the plain search, and a fresh index next time.
  indexed_ = productions.count() + 1;
  for (production* q : productions) {
    if (q->tokens.count() != p.tokens.count()) continue;
    bool same = true;
    for (std::uint32_t i = 0; same && i < p.tokens.count(); ++i)
      same = q->tokens.get(i)->id == p.tokens.get(i)->id;
    if (same) return q;
  }
  return nullptr;
}

production* production_table::add(std::unique_ptr<production>& p) {
  if (production* existing = find_duplicate(*p)) return existing;
  p->id = next_id++;
  productions.append(p.release());
  return nullptr;
}

std::string trim_code_segment(const std::string& segment) {
  if (segment.compare(0, 2, "{\n") != 0) return segment;
  std::string code = segment.substr(2);
  // "{\n}" is an empty segment: its line feed belongs to both ends.
  if (code == "}") return std::string();
  if (code.size() >= 2 && code.compare(code.size() - 2, 2, "\n}") == 0)
    code.erase(code.size() - 2);
  return code;
}

code_block* add_code_block(code_block_list& blocks, const std::string& tag,
                           const std::string& segment) {
  code_block* block = new code_block{tag, trim_code_segment(segment)};
  blocks.append(block);
  return block;
}

std::string production_text(const production& p) {
  std::string text;
  const token* left = p.lhs();
  if (left) text = left->printable_name;
  text += " ::=";
  for (std::uint32_t i = 0; i < p.rhs_count(); ++i) {
    text += ' ';
    text += p.rhs(i)->printable_name;
  }
  return text;
}
