// The runtime terminal stack and parse-tree stack, with their traces and the texts that the
// reduction traces show.

#include "parser.h"

#include <string>
#include <utility>

// Formats slot sp for the traces. The bound is the vector's size, not tsp, so a slot above the top
// can be formatted too; outside the vector the result is "{}". A slot without a record shows token
// -1.
std::string parser::term_str(int sp) const {
  if (sp < 0 || static_cast<std::size_t>(sp) >= terminal_stack.size()) return "{}";
  const token_info* info = static_cast<std::size_t>(sp) < terminal_token.size()
                               ? terminal_token[static_cast<std::size_t>(sp)]
                               : nullptr;
  const int token = info ? info->token : -1;
  return fmt("{%d %s = \"%s\"}", token, token_name(token).c_str(),
             escape_whitespace(terminal_stack[static_cast<std::size_t>(sp)]).c_str());
}

void parser::print_terminal_stack(const char* what) const {
  *out_ << "\n" << "     ----------------------\n" << fmt("    | terminal stack: %s\n", what);
  for (int p = tsp; p >= 0; --p)
    *out_ << "    | " << (p == tsp ? "sp>" : "   ") << fmt("[%2d] = %s", p, term_str(p).c_str())
          << (p == tsp ? "  <== pushterm" : "") << "\n";
  *out_ << "     ----------------------\n";
}

// Makes room for entry at and one more, each with its record.
void parser::grow_terminals(std::size_t at) {
  // Reserving half as much again keeps a deepening stack from reallocating on each small resize:
  // at = 10 gives room for 17 entries, while the resize below makes only 12.
  if (at + 2 > terminal_stack.capacity()) {
    const std::size_t room = at + at / 2 + 2;
    terminal_stack.reserve(room);
    terminal_token.reserve(room);
    infos_.reserve(room);
  }
  if (at + 2 > terminal_stack.size()) {
    terminal_stack.resize(at + 2);
    terminal_token.resize(at + 2, nullptr);
  }
  while (infos_.size() < terminal_stack.size()) infos_.push_back(std::make_unique<token_info>());
}

// Copies both arguments into the slot's own storage. The records are separate heap objects, so the
// pointers in terminal_token stay good when infos_ itself reallocates.
void parser::pushterm(const std::string& text_of_token, const token_info& info) {
  const std::size_t at = static_cast<std::size_t>(tsp + 1);
  if (at >= terminal_stack.size() || at >= infos_.size()) grow_terminals(at);
  terminal_stack[at] = text_of_token;
  // tsp moves before the trace, which reads the new entry through it.
  ++tsp;
  *(terminal_token[at] = infos_[at].get()) = info;
  if (Gflag > 1) trace_push();
}

void parser::trace_push() {
  if (Gflag == 2) *out_ << fmt("pushterm: @tsp[%d] = %s\n", tsp, term_str(tsp).c_str());
  if (Gflag > 2) print_terminal_stack("pushterm");
}

// The one place where a terminal leaves the stack.
void parser::remove_terminal(int k) {
  const std::size_t at = static_cast<std::size_t>(k);
  if (Gflag > 1) {
    // term_str has to run while terminal_token still points to the record; after the reset below,
    // the marker would show token -1.
    terminal_stack[at] = "<<DELETED:was:" + term_str(k) + ">>";
  } else {
    terminal_stack[at].clear();
  }
  terminal_token[at] = nullptr;
}

// Empties the stack but keeps the slots and their records allocated, so later pushes can reuse
// them.
void parser::release_terminals() {
  for (token_info*& info : terminal_token) info = nullptr;
  for (std::string& s : terminal_stack) s.clear();
  tsp = -1;
}

// Removes the i terminals below the top one and moves the top down over them. With tsp = 5 and i =
// 2, slots 3 and 4 go, slot 5 moves to 3 and tsp becomes 3. A count larger than tsp empties the
// whole stack, top included.
void parser::popterm(int i) {
  if (i < 0) return;
  // The untraced ordinary case leaves here; tracing, i = 0 and a pop that empties the stack go on
  // below.
  if (Gflag <= 1 && i > 0 && tsp - i >= 0) {
    pop_terminals(i);
    return;
  }
  if (Gflag > 2) {
    const int nsp = tsp - i;
    *out_ << "\n" << "     ----------------------\n"
          << fmt("    | terminal stack: popterm(%d)\n", i);
    for (int p = tsp; p >= 0; --p) {
      bool shown = false;
      *out_ << "    | ";
      // The top is listed under the index it is about to get; nothing has moved yet. When the pop
      // empties the stack, nsp is negative and each row is shown as popped instead.
      if (nsp >= 0 && p == tsp) {
        *out_ << "sp>" << fmt("[%2d] = %s", nsp, term_str(p).c_str());
        shown = true;
      } else {
        *out_ << "   ";
      }
      if (nsp < 0 || (p >= tsp - i && p <= tsp - 1)) {
        *out_ << fmt("       popterm ==> [%2d] = %s", p, term_str(p).c_str());
        shown = true;
      }
      if (!shown) *out_ << fmt("[%2d] = %s", p, term_str(p).c_str());
      *out_ << "\n";
    }
    *out_ << "     ----------------------\n";
  }
  // With i = 0 source and target would be the same slot, and the clear after the move would wipe
  // the top.
  if (i == 0) return;
  if (tsp - i < 0) {
    for (int p = 0; p <= tsp; ++p) {
      if (Gflag == 2) *out_ << fmt("popterm: all @tsp[%d] = %s\n", p, term_str(p).c_str());
      remove_terminal(p);
    }
    tsp = -1;
    return;
  }
  for (int j = i; j >= 1; --j) {
    const int k = tsp - j;
    if (Gflag == 2)
      *out_ << fmt("popterm: @tsp[%d-%d = %d] = %s\n", tsp, j, k, term_str(k).c_str());
    remove_terminal(k);
  }
  const std::size_t from = static_cast<std::size_t>(tsp);
  const std::size_t to = static_cast<std::size_t>(tsp - i);
  terminal_stack[to] = std::move(terminal_stack[from]);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  terminal_stack[from].clear();
  // Swapping instead of copying leaves a record in both slots, which pushterm relies on, and the
  // top's record keeps its address.
  infos_[to].swap(infos_[from]);
  terminal_token[to] = infos_[to].get();
  terminal_token[from] = nullptr;
  tsp -= i;
}

// Gives the production's text, or an empty string when the table or the entry is absent. An empty
// lookahead stands for the end of input and is shown as EOS.
std::string parser::reduction_str(int red, const std::string* lookahead) const {
  std::string s;
  if (productions && red >= 0 && red < max_productions && productions[red]) s = productions[red];
  if (lflag && lookahead)
    s += " . " + (lookahead->empty() ? std::string("EOS") : escape_whitespace(*lookahead));
  return s;
}

// aflag sets the detail: up to 1 the text alone, 2 adds the token number, 3 adds its name with one
// argument per line, and higher values print a block with the positions. A null argt, or a null
// entry in it, shows token -1.
std::string parser::arg_str(int argc, const std::string* argv, token_info* const* argt) const {
  std::string s;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = escape_whitespace(argv[i]);
    const token_info* info = argt ? argt[i] : nullptr;
    const int token = info ? info->token : -1;
    if (aflag <= 1) {
      if (i > 0) s += ", ";
      s += fmt("argv[%d] = \"%s\"", i, arg.c_str());
    } else if (aflag == 2) {
      if (i > 0) s += ", ";
      s += fmt("{argv[%d] = \"%s\", argt[%d]->token = %d}", i, arg.c_str(), i, token);
    } else if (aflag == 3) {
      if (i > 0) s += "\n";
      s += fmt("{argv[%d] = \"%s\", argt[%d]->token = %d, regex_tokens[%d] = %s}", i,
               arg.c_str(), i, token, token, token_name(token).c_str());
    } else {
      const std::string indent(6, ' ');
      s += "\n";
      s += indent + fmt("[%d] = {\n", i);
      s += indent + fmt("    argv[%d] = \"%s\"\n", i, arg.c_str());
      s += indent + fmt("    argt[%d] = {\n", i);
      s += indent + fmt("        ->token = %d\n", token);
      s += indent + fmt("            string_tokens[%d] = %s\n", token, token_string(token).c_str());
      s += indent + fmt("             regex_tokens[%d] = %s\n", token, token_name(token).c_str());
      s += indent + fmt("        ->line_start = %d, ->start = %d, ->line_end = %d, ->end = %d\n",
                        info ? info->line_start : 0, info ? info->start : 0,
                        info ? info->line_end : 0, info ? info->end : 0);
      s += indent + "    }\n";
      s += indent + "}";
    }
  }
  return s;
}

// ---- parse tree

void parser::stx_merge(int red, int n) {
  if (Gflag > 2) {
    *out_ << fmt("stx_merge: red = %d, n = %d, stx = ", red, n);
    for (std::size_t k = stx.size(); k-- > 0;) *out_ << fmt("{\"%s\", %d} ", stx.text(k).c_str(), stx.red(k));
    *out_ << "\n";
  }
  stx.merge(red, n);
}

void parser::print_parse_tree() {
  std::string tree;
  for (std::size_t k = 0; k < stx.size(); ++k) {
    if (k > 0) tree += ' ';
    tree += stx.text(k);
  }
  // The joined text is already in tree, so the stack can be emptied before the early return below.
  stx.clear();
  *out_ << "Parse Tree:\n" << tree << "\n\n";
  if (opt_parse_tree < 2) return;
  // Prints one row per nesting depth, keeping each character in its column. For "[a[b]]" the rows
  // are "[a   ]" and "  [b] ", then a blank row, which ends the loop.
  for (int level = 1;; ++level) {
    std::string row;
    bool printed = false;
    int depth = 0;
    for (const char ch : tree) {
      // Depth rises before the comparison and falls after it, so both brackets appear on the row
      // of the group they enclose.
      if (ch == '[') ++depth;
      if (depth == level) {
        row += ch;
        printed = true;
      } else {
        row += ' ';
      }
      if (ch == ']') --depth;
    }
    *out_ << row << "\n";
    if (!printed) break;
  }
}

// ---- parse-tree stack

int parse_tree_stack::add_node(node n) {
  // Nodes are referred to by index because nodes_ may reallocate as it grows, which would
  // invalidate pointers.
  nodes_.push_back(std::move(n));
  return static_cast<int>(nodes_.size() - 1);
}

// Appends child at the right end of the group's chain; first and last are indices, and a next of
// -1 ends the chain.
void parse_tree_stack::add_child(int group, int child) {
  node& g = nodes_[static_cast<std::size_t>(group)];
  if (g.last < 0)
    g.first = child;
  else
    nodes_[static_cast<std::size_t>(g.last)].next = child;
  g.last = child;
  nodes_[static_cast<std::size_t>(child)].next = -1;
}

void parse_tree_stack::push(const std::string& text, int red) {
  node leaf;
  leaf.text = text;
  leaf.red = red;
  entries_.push_back(add_node(std::move(leaf)));
}

void parse_tree_stack::clear() {
  // entries_ holds indices into nodes_, so the two are cleared together.
  nodes_.clear();
  entries_.clear();
}

bool parse_tree_stack::ends_in_bracket(int id) const {
  const node& x = nodes_[static_cast<std::size_t>(id)];
  return x.group || (!x.text.empty() && x.text.back() == ']');
}

// Replaces the top n entries by one group. If the leftmost already is a bracket of the same red,
// the others join it instead of nesting: "[ab]" and "c" become "[abc]", not "[[ab]c]". With n = 0
// an empty "[]" is pushed.
void parse_tree_stack::merge(int red, int n) {
  std::vector<int> children;  // right to left
  int missing = 0;
  bool same_bracket = false;
  for (int k = 0; k < n; ++k) {
    // Reset on each pass so that only the last entry popped, the leftmost, decides; if that one is
    // missing the flag stays false.
    same_bracket = false;
    if (entries_.empty()) {
      ++missing;
      continue;
    }
    const int entry = entries_.back();
    entries_.pop_back();
    if (k == n - 1 && nodes_[static_cast<std::size_t>(entry)].red == red && ends_in_bracket(entry))
      same_bracket = true;
    children.push_back(entry);
  }
  int group = -1;
  std::size_t rest = children.size();  // the children still to add, from the right end
  if (same_bracket && nodes_[static_cast<std::size_t>(children.back())].group) {
    group = children.back();  // its bracket goes on over the other children
    --rest;
  } else {
    node g;
    g.group = true;
    g.red = red;
    // A leaf such as "[x]" brings its own opening bracket, so the group writes only the closing
    // one: "[x]" and "c" give "[xc]".
    g.open = !same_bracket;
    group = add_node(std::move(g));
    if (same_bracket) nodes_[static_cast<std::size_t>(children.back())].text.pop_back();  // the "]" closes later
    // Missing entries would have been the leftmost, so their placeholders go in before the real
    // children.
    for (int i = 0; i < missing; ++i) {
      node empty;
      empty.text = "<empty?>";
      add_child(group, add_node(std::move(empty)));
    }
  }
  while (rest-- > 0) add_child(group, children[rest]);
  nodes_[static_cast<std::size_t>(group)].red = red;
  entries_.push_back(group);
}

// Walks the nodes with an explicit stack, so deep nesting uses no call depth. Since ~k is negative
// for every index k, 0 included (~0 is -1), a closing mark can't be mistaken for a node.
void parse_tree_stack::append_text(int id, std::string& out) const {
  std::vector<int> todo{id};  // nodes to write; ~k closes the bracket of group k
  std::vector<int> kids;
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    if (at < 0) {
      out += ']';
      continue;
    }
    const node& x = nodes_[static_cast<std::size_t>(at)];
    if (!x.group) {
      out += x.text;
      continue;
    }
    if (x.open) out += '[';
    todo.push_back(~at);
    kids.clear();
    for (int c = x.first; c >= 0; c = nodes_[static_cast<std::size_t>(c)].next) kids.push_back(c);
    // Pushed in reverse above the closing mark, so the leftmost child is written first and the
    // bracket after the last one.
    for (std::size_t i = kids.size(); i-- > 0;) todo.push_back(kids[i]);
  }
}

std::string parse_tree_stack::text(std::size_t i) const {
  std::string out;
  append_text(entries_[i], out);
  return out;
}

// Starts at 1, so entry 0 is not listed; null and empty entries are skipped.
void parser::print_productions() {
  if (!productions) return;
  for (int p = 1; p < max_productions; ++p)
    if (productions[p] && productions[p][0]) *out_ << productions[p] << "\n";
}
