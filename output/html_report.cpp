/*
 * Builds one HTML page about a parser automaton and writes it to disk. write_html_report first
 * gets an SVG by running dot on the text of report_dot_graph, or a note saying why there is none,
 * then has html_report assemble the page and commits it through a staged file. The sections link
 * to each other by anchors: s and a state number, p and a production id, x and an explanation
 * number counted from 1. Conflicts and explanations are matched to items by a 64-bit key of state
 * index and token id. Items are fetched state by state and released after use.
 */
#include "output/html_report.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <unordered_map>

#include "output/output_files.h"
#include "support/app.h"
#include "support/text.h"

namespace {

constexpr std::size_t drawing_limit = 120;  // states; dot takes minutes beyond
constexpr int drawing_seconds = 30;         // dot is stopped after this, and the page has a note
constexpr std::size_t page_size = 500;      // states per page of the index
// Above this many states the page carries the states as data and shows one page of them at a
// time (an inline script lays it out): the items of every state as text would run to
// hundreds of megabytes. Each state then shows its kernel items and its actions.
constexpr std::size_t static_limit = 2000;

// Makes text fit for element content and double-quoted attributes; a single quote passes
// unchanged, so the result does not suit a single-quoted attribute. Each input character is
// replaced once, so a<b becomes a&lt;b and its new ampersand is not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Takes a position in v.states, not a state number; the link shows and targets the number found
// there. Item targets and the states of pairs are such positions too.
std::string state_link(const automaton_view& v, int index) {
  const int n = v.states[static_cast<std::size_t>(index)].number;
  return strf("<a href=\"#s%d\">%d</a>", n, n);
}

// The class names here are shared with html_report and pager_script. content-visibility lets the
// browser skip the layout of state sections that are off screen, with 12em as their assumed
// height, which matters with up to 2000 sections on a page.
const char* style =
    "body{font-family:sans-serif;margin:1em 2em;color:#222}"
    "h1{font-size:1.4em}h2{font-size:1.2em;border-bottom:1px solid #ccc;margin-top:1.5em}"
    "code,pre,td.item{font-family:monospace}"
    "pre{background:#f6f6f6;padding:.5em;overflow-x:auto}"
    "section.state{content-visibility:auto;contain-intrinsic-size:auto 12em;margin:.8em 0;"
    "border:1px solid #ddd;padding:.3em .6em}"
    "section.state h3{font-size:1em;margin:.2em 0}"
    "table{border-collapse:collapse}td{padding:0 .6em;vertical-align:top}"
    "tr.lost td.item{text-decoration:line-through;color:#888}"
    "tr.conflict td.mark{color:#b00;font-weight:bold}"
    "div.conflict{background:#fff3f3;border-left:3px solid #b00;padding:.2em .5em;margin:.3em 0}"
    "div.explanation{margin:.8em 0}"
    "nav a{margin-right:.6em}"
    ":target{outline:2px solid #36c}"
    "div.svg svg{max-width:100%;height:auto}";

using clash_index = std::unordered_map<std::uint64_t, const clash*>;
using explained_index = std::unordered_map<std::uint64_t, std::vector<std::size_t>>;

// Text for a script: no "</" that could end the script element.
std::string script_text(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '<')
      out += "\\u003c";
    else if (static_cast<unsigned char>(c) < 32)
      out += strf("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    else
      out += c;
  }
  return '"' + out + '"';
}

// Lays out one page of states from the global K, which paged_states must define before this script
// runs. State n is taken to be at S[n - 1], so with 500 to a page #s501 gives page 1, which starts
// at S[500]. The hash chooses the page; one that names no state shows the first page. Token names
// are escaped here, but the conflict entries go in as ready HTML. Setting innerHTML replaces the
// page shown before, and shown avoids doing so again for the same page.
const char* pager_script = R"JS(
(function () {
  var T = K.tokens, P = K.productions, S = K.states, size = K.page;
  var box = document.getElementById("state-pages"), shown = -1;
  function esc(t) { return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;"); }
  function item(p, d) {
    var r = P[p], t = r[0] + ". " + T[r[1]] + " ::=";
    for (var i = 2; i < r.length; i++) { if (i - 2 == d) t += " ."; t += " " + T[r[i]]; }
    if (d >= r.length - 2) t += " .";
    return esc(t);
  }
  function render(page) {
    if (page == shown) return;
    shown = page;
    var h = [], from = page * size, to = Math.min(S.length, from + size);
    h.push("<p>States " + S[from][0] + "&ndash;" + S[to - 1][0] + " of " + S.length + "</p>");
    for (var k = from; k < to; k++) {
      var s = S[k];
      h.push('<section class="state" id="s' + s[0] + '"><h3>State ' + s[0] + " <small>on " + esc(T[s[1]]) + "</small></h3><table>");
      s[2].forEach(function (c) { h.push('<tr><td class="mark"></td><td class="item">' + item(c[0], c[1]) + "</td><td></td><td></td></tr>"); });
      s[3].forEach(function (g) { h.push('<tr><td class="mark"></td><td class="item">on ' + esc(T[g[0]]) + '</td><td>&rarr; <a href="#s' + g[1] + '">' + g[1] + "</a></td><td></td></tr>"); });
      s[4].forEach(function (r) { h.push('<tr><td class="mark"></td><td class="item">' + item(r[0], P[r[0]].length - 2) + '</td><td>reduce <a href="#p' + P[r[0]][0] + '">' + P[r[0]][0] + "</a></td><td>on " + r[1].map(function (t) { return esc(T[t]); }).join(" ") + "</td></tr>"); });
      h.push("</table>");
      s[5].forEach(function (c) { h.push('<div class="conflict">' + c + "</div>"); });
      h.push("</section>");
    }
    box.innerHTML = h.join("\n");
  }
  function go() {
    var m = /^#s(\d+)$/.exec(location.hash), n = m ? parseInt(m[1], 10) : 1;
    if (n < 1 || n > S.length) n = 1;
    render(Math.floor((n - 1) / size));
    if (m) { var e = document.getElementById("s" + n); if (e) e.scrollIntoView(); }
  }
  window.addEventListener("hashchange", go);
  go();
})();
)JS";

// Writes K for pager_script, which reads the arrays by position: a state is [number, accessing
// token, kernel items, shifts and gotos, reductions, conflicts]. A change to the order or shape of
// a field has to be made in both places.
void paged_states(const report_input& in, const clash_index& clash_at, const explained_index& explained_at,
                  std::string& h) {
  const automaton_view& v = in.view;
  h += strf("<p>%zu states, shown %zu to a page. Pages:", v.states.size(), page_size);
  // Each link leads to the first state of its page, and min shortens the last range: 2100 states
  // end with 2001 to 2100.
  for (std::size_t from = 0; from < v.states.size(); from += page_size)
    h += strf(" <a href=\"#s%d\">%d&ndash;%d</a>", v.states[from].number, v.states[from].number,
              v.states[std::min(v.states.size(), from + page_size) - 1].number);
  h += "</p>\n<p>Each state shows its kernel items, its shifts and gotos, and its reductions with their lookaheads; "
       "the -s listing has the closure items.</p>\n";
  h += "<div id=\"state-pages\"></div>\n<script>\nvar K = {page: " + std::to_string(page_size) + ", tokens: [";
  // The script names tokens by their position in v.tokens. The lookups below use at, which throws
  // for a token outside that list, so each symbol of a production or item must be in it.
  std::unordered_map<const token*, std::size_t> token_number;
  for (std::size_t i = 0; i < v.tokens.size(); ++i) {
    token_number.emplace(v.tokens[i], i);
    h += (i ? "," : "") + script_text(quoted_symbol(v.tokens[i]));
  }
  h += "],\nproductions: {";
  bool first = true;
  for (const production* p : v.productions) {
    // A production is keyed by its id and holds id, left side, then right side: id 7 with left
    // side token 4 and symbols 9 and 2 gives 7:[7,4,9,2]. The script takes the length less 2 as
    // the number of symbols.
    h += (first ? "" : ",") + strf("%u:[%u,%zu", p->id, p->id, token_number.at(p->lhs()));
    first = false;
    for (const token* t : rhs_symbols(v, *p)) h += strf(",%zu", token_number.at(t));
    h += "]";
  }
  h += "},\nstates: [\n";
  for (std::size_t si = 0; si < v.states.size(); ++si) {
    const view_state& s = v.states[si];
    const std::vector<view_item>& items = v.items(si);
    h += strf("%s[%d,%zu,[", si ? ",\n" : "", s.number, s.accessing ? token_number.at(s.accessing) : 0);
    first = true;
    for (const view_item& it : items)
      if (it.kernel) {
        h += (first ? "" : ",") + strf("[%u,%d]", it.prod->id, it.dot);
        first = false;
      }
    h += "],[";
    // Keyed by the target's number, so the transitions come out in that order; emplace keeps the
    // first token met for a target.
    std::map<int, const token*> shifts;  // target number -> token
    std::map<unsigned, std::vector<std::size_t>> reductions;
    for (const view_item& it : items) {
      if (it.completed)
        reductions[it.prod->id].push_back(token_number.at(it.on));
      else if (it.target >= 0)
        shifts.emplace(v.states[static_cast<std::size_t>(it.target)].number, it.on);
    }
    first = true;
    for (const auto& e : shifts) {
      h += (first ? "" : ",") + strf("[%zu,%d]", token_number.at(e.second), e.first);
      first = false;
    }
    h += "],[";
    first = true;
    for (auto& r : reductions) {
      // unique removes only adjacent duplicates, so the sort has to come first: 5, 2, 5 becomes 2,
      // 5.
      std::sort(r.second.begin(), r.second.end());
      r.second.erase(std::unique(r.second.begin(), r.second.end()), r.second.end());
      h += (first ? "" : ",") + strf("[%u,[", r.first);
      first = false;
      for (std::size_t k = 0; k < r.second.size(); ++k) h += (k ? "," : "") + std::to_string(r.second[k]);
      h += "]]";
    }
    h += "],[";
    first = true;
    std::vector<const token*> seen;
    for (const view_item& it : items) {
      const auto c = clash_at.find((static_cast<std::uint64_t>(si) << 32) | it.on->id);
      // Several items can share the conflicting token; seen keeps the state to one entry per
      // token.
      if (c == clash_at.end() || std::find(seen.begin(), seen.end(), it.on) != seen.end()) continue;
      seen.push_back(it.on);
      // A conflict is reduce-reduce when all its items are completed. Two reductions and one shift
      // count 2 of 3 and make it shift-reduce.
      int reductions_in = 0;
      for (const view_item& k : c->second->items) reductions_in += k.completed;
      // The entry is HTML that the script inserts as it stands, so the token is escaped for HTML
      // here; script_text then escapes the whole entry for the string literal.
      std::string entry = strf("%s conflict on <code>%s</code>:",
                               reductions_in == static_cast<int>(c->second->items.size()) ? "reduce-reduce" : "shift-reduce",
                               escaped(quoted_symbol(it.on)).c_str());
      const auto x = explained_at.find((static_cast<std::uint64_t>(si) << 32) | it.on->id);
      if (x != explained_at.end())
        for (std::size_t k : x->second) entry += strf(" <a href=\"#x%zu\">explanation %zu</a>", k + 1, k + 1);
      h += (first ? "" : ",") + script_text(entry);
      first = false;
    }
    h += "]]";
    // Must stay after the last use of items, which is a reference obtained from the view and not a
    // copy.
    v.release(si);
  }
  h += "]};\n";
  h += pager_script;
  h += "</script>\n";
}

}  // namespace

// Writes the state nodes, then the edges state by state, and last the production nodes, since only
// the pass over the items shows which productions are reduced by. Inactive items give no edge, and
// a production reached by none of the others gets no node.
std::string report_dot_graph(const automaton_view& v) {
  std::string out = "digraph automaton {\n  rankdir = LR;\n";
  for (const view_state& s : v.states)
    out += strf("  \"%d\" [ shape = %s ];\n", s.number, s.number == 1 ? "doublecircle" : "circle");
  std::map<unsigned, std::string> reductions;
  for (std::size_t si = 0; si < v.states.size(); ++si) {
    const view_state& s = v.states[si];
    std::map<int, std::string> shifts;                // target -> labels
    std::map<unsigned, std::string> reduce_labels;    // production id -> labels
    for (const view_item& it : v.items(si)) {
      if (!it.active) continue;
      if (it.completed) {
        // Lookaheads of one production in one state share a single edge, their names joined by
        // spaces.
        std::string& l = reduce_labels[it.prod->id];
        if (!l.empty()) l += ' ';
        l += escape_string(it.on->friendly_name);
        reductions[it.prod->id] = escape_string(production_text(*it.prod));
      } else if (it.target >= 0) {
        std::string& l = shifts[v.states[static_cast<std::size_t>(it.target)].number];
        const std::string name = escape_string(it.on->friendly_name);
        if (l.find(name) == std::string::npos) l += (l.empty() ? "" : " ") + name;
      }
    }
    for (const auto& e : shifts) out += strf("  \"%d\" -> \"%d\" [ label = \"%s\" ];\n", s.number, e.first, e.second.c_str());
    for (const auto& e : reduce_labels)
      out += strf("  \"%d\" -> \"R%u\" [ style = dashed, label = \"%s\" ];\n", s.number, e.first, e.second.c_str());
    v.release(si);
  }
  for (const auto& r : reductions) out += strf("  \"R%u\" [ shape = none, label = \"%s\" ];\n", r.first, r.second.c_str());
  out += "}\n";
  return out;
}

// Returns the whole page as a string. drawing_svg goes in unescaped, as markup; drawing_note is
// escaped, and is used when drawing_svg is empty. The items of every state are gone through twice,
// once for the grammar table and once for the states section.
std::string html_report(const report_input& in, const std::string& drawing_svg, const std::string& drawing_note) {
  const automaton_view& v = in.view;
  std::string h;
  h.reserve(1 << 20);
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>kelp report: " + escaped(in.grammar_file) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
  h += "<h1>kelp report: <code>" + escaped(in.grammar_file) + "</code></h1>\n";
  h += "<nav><a href=\"#summary\">Summary</a><a href=\"#grammar\">Grammar</a><a href=\"#conflicts\">Conflicts</a>"
       "<a href=\"#states\">States</a><a href=\"#drawing\">Drawing</a></nav>\n";

  // which explanation covers each (state, token) clash
  explained_index explained_at;
  // The key has the state's position in the high 32 bits and the token id in the low ones: state 3
  // and token 12 give 3 * 4294967296 + 12 = 12884901900. The lookups for items must build it the
  // same way. One key can collect several explanations.
  for (std::size_t k = 0; k < in.pairs.size(); ++k)
    for (int s : in.pairs[k].states)
      explained_at[(static_cast<std::uint64_t>(s) << 32) | in.pairs[k].on->id].push_back(k);
  int unifying = 0;
  for (const explained_pair& e : in.explained) unifying += e.kind == explained_pair::unifying;

  h += "<section id=\"summary\">\n<h2>Summary</h2>\n<ul>\n";
  h += strf("<li>States: %zu</li>\n", v.states.size());
  h += strf("<li>Productions: %zu</li>\n", v.productions.size());
  h += strf("<li>Shift-Reduce conflicts: %d</li>\n<li>Reduce-Reduce conflicts: %d</li>\n", in.shift_reduce,
            in.reduce_reduce);
  h += strf("<li>Conflicting tokens in states: <span id=\"clash-count\">%zu</span></li>\n", in.clashes.size());
  h += strf("<li>Explanations: %zu (%d with a unifying example)</li>\n", in.pairs.size(), unifying);
  h += "</ul>\n</section>\n";

  // the grammar, each production with the states that reduce by it
  std::unordered_map<const production*, std::vector<int>> reduced_in;
  for (std::size_t s = 0; s < v.states.size(); ++s)
  {
    for (const view_item& it : v.items(s))
      if (it.completed) {
        // A production can be completed in a state once per lookahead. States are visited in
        // rising order, so comparing with the last entry is enough to list each of them once.
        std::vector<int>& where = reduced_in[it.prod];
        if (where.empty() || where.back() != static_cast<int>(s)) where.push_back(static_cast<int>(s));
      }
    v.release(s);
  }
  h += "<section id=\"grammar\">\n<h2>Grammar</h2>\n<table>\n";
  for (const production* p : v.productions) {
    h += strf("<tr id=\"p%u\"><td>%u.</td><td class=\"item\">", p->id, p->id);
    h += escaped(production_place(*p, in.grammar_file)) + " " + escaped(production_text(*p)) + "</td><td>";
    const auto found = reduced_in.find(p);
    if (found != reduced_in.end()) {
      h += "reduced in";
      std::size_t shown = 0;
      for (int s : found->second) {
        // Stops at the 21st state: with 25 states the row has 20 links and then the total of 25.
        if (++shown > 20) {
          h += strf(" ... (%zu states)", found->second.size());
          break;
        }
        h += " " + state_link(v, s);
      }
    }
    h += "</td></tr>\n";
  }
  h += "</table>\n</section>\n";

  h += "<section id=\"conflicts\">\n<h2>Conflicts</h2>\n";
  if (in.pairs.empty()) h += "<p>No conflicts.</p>\n";
  for (std::size_t k = 0; k < in.pairs.size(); ++k) {
    h += strf("<div class=\"explanation\" id=\"x%zu\">\n", k + 1);
    // explained runs parallel to pairs, so k serves both. If it is shorter, the later pairs show
    // their states without a text.
    if (k < in.explained.size())
      h += "<pre>" + escaped(in.explained[k].text) + "</pre>\n";
    h += "<p>States:";
    std::size_t shown = 0;
    for (int s : in.pairs[k].states) {
      if (++shown > 50) {
        h += strf(" ... (%zu states)", in.pairs[k].states.size());
        break;
      }
      h += " " + state_link(v, s);
    }
    h += "</p>\n</div>\n";
  }
  h += "</section>\n";

  // the states, with an index in pages
  clash_index clash_at;
  // The index points into in.clashes, so that list must not change while the page is built. Of two
  // clashes with the same key the later one would win.
  for (const clash& c : in.clashes) clash_at[(static_cast<std::uint64_t>(c.state) << 32) | c.on->id] = &c;
  h += "<section id=\"states\">\n<h2>States</h2>\n";
  // Exactly 2000 states are still written out in full; 2001 go to the script.
  if (v.states.size() > static_limit) {
    paged_states(in, clash_at, explained_at, h);
  } else {
  // Here the index is a set of jump links into one long page, as all states are present in it. Up
  // to 500 states need none.
  if (v.states.size() > page_size) {
    h += "<p>Pages:";
    for (std::size_t from = 0; from < v.states.size(); from += page_size)
      h += strf(" <a href=\"#s%d\">%d&ndash;%d</a>", v.states[from].number, v.states[from].number,
                v.states[std::min(v.states.size(), from + page_size) - 1].number);
    h += "</p>\n";
  }
  for (std::size_t si = 0; si < v.states.size(); ++si) {
    const view_state& s = v.states[si];
    const std::vector<view_item>& items = v.items(si);
    h += strf("<section class=\"state\" id=\"s%d\">\n<h3>State %d", s.number, s.number);
    if (s.accessing) h += " <small>on " + escaped(s.accessing->printable_name) + "</small>";
    h += "</h3>\n<table>\n";
    // items of one (production, dot) on one line with their lookaheads, as the states listing
    std::vector<char> printed(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (printed[i]) continue;
      const view_item& it = items[i];
      std::string lookaheads = escaped(it.completed ? it.on->printable_name : std::string());
      bool conflicting = it.conflicts > 0, lost = it.lost > 0;
      // Completed items without a conflict merge into one row that collects their lookaheads. One
      // with a conflict keeps its own row, so that its marks stand for that single lookahead.
      if (it.completed && it.conflicts == 0) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
          const view_item& o = items[j];
          if (o.prod == it.prod && o.dot == it.dot && o.conflicts == 0 && !printed[j]) {
            printed[j] = 1;
            lookaheads += " " + escaped(o.on->printable_name);
          }
        }
      } else if (!it.completed) {
        // Items before a shift or goto merge when the target agrees as well. The row is
        // conflicting if any of them is, but lost only if all are: lost counts of 1 and 0 leave it
        // unmarked.
        for (std::size_t j = i + 1; j < items.size(); ++j) {
          const view_item& o = items[j];
          if (o.prod == it.prod && o.dot == it.dot && o.target == it.target && !printed[j]) {
            printed[j] = 1;
            conflicting = conflicting || o.conflicts > 0;
            lost = lost && o.lost > 0;
          }
        }
      }
      h += "<tr";
      if (conflicting || lost) h += strf(" class=\"%s%s\"", conflicting ? "conflict" : "", lost ? " lost" : "");
      h += strf("><td class=\"mark\">%s%s</td><td class=\"item\">", conflicting ? "?" : "", lost ? "X" : "");
      h += escaped(quoted_item(v, it)) + "</td><td>";
      // The three cases fill the same two cells: a reduction with its lookaheads, a transition
      // with its target and token, or nothing for an item that has neither.
      if (it.completed)
        h += strf("reduce <a href=\"#p%u\">%u</a></td><td>on %s", it.prod->id, it.prod->id, lookaheads.c_str());
      else if (it.target >= 0)
        h += "&rarr; " + state_link(v, it.target) + "</td><td>on " + escaped(it.on->printable_name);
      else
        h += "</td><td>";
      h += "</td></tr>\n";
    }
    h += "</table>\n";
    // the clashes of the state, one entry per token
    std::vector<const token*> tokens_seen;
    // Goes over the items rather than in.clashes, so the entries follow the order of the rows
    // above; tokens_seen drops the repeats.
    for (const view_item& it : items) {
      const auto c = clash_at.find((static_cast<std::uint64_t>(si) << 32) | it.on->id);
      if (c == clash_at.end()) continue;
      bool seen = false;
      for (const token* t : tokens_seen) seen = seen || t == it.on;
      if (seen) continue;
      tokens_seen.push_back(it.on);
      const clash& cl = *c->second;
      bool reduce_reduce = true;
      int reductions = 0;
      for (const view_item& k : cl.items) reductions += k.completed;
      reduce_reduce = reductions == static_cast<int>(cl.items.size());
      h += strf("<div class=\"conflict\">%s conflict on <code>%s</code>%s:", reduce_reduce ? "reduce-reduce" : "shift-reduce",
                escaped(quoted_symbol(it.on)).c_str(), "");
      const auto x = explained_at.find((static_cast<std::uint64_t>(si) << 32) | it.on->id);
      if (x != explained_at.end())
        for (std::size_t k : x->second) h += strf(" <a href=\"#x%zu\">explanation %zu</a>", k + 1, k + 1);
      h += "</div>\n";
    }
    h += "</section>\n";
    v.release(si);
  }
  }
  h += "</section>\n";

  h += "<section id=\"drawing\">\n<h2>Drawing</h2>\n";
  if (!drawing_svg.empty())
    h += "<div class=\"svg\">\n" + drawing_svg + "\n</div>\n";
  else
    h += "<p>" + escaped(drawing_note) + "</p>\n";
  h += "</section>\n</body>\n</html>\n";
  return h;
}

namespace {

// Makes one word for a POSIX shell. Inside single quotes only the single quote is special, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Returns false, with out unchanged, when the file cannot be opened. An empty file gives true and
// an empty string, which drawing catches when it looks for the svg tag.
bool read_file(const std::string& name, std::string& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// The SVG of the state diagram, or empty with the reason in note.
std::string drawing(const automaton_view& v, const std::string& file, std::string& note) {
  // Tested before anything is run or written: 120 states are drawn, 121 give the note.
  if (v.states.size() > drawing_limit) {
    note = strf("No drawing: %zu states are more than a drawing can show (at most %zu).", v.states.size(), drawing_limit);
    return "";
  }
  if (std::system("command -v dot >/dev/null 2>&1") != 0) {
    note = "No drawing: Graphviz's dot is not on this machine.";
    return "";
  }
  const std::string graph = file + ".dot.tmp", svg = file + ".svg.tmp";
  {
    // The block ends the stream's life, which flushes and closes the graph file before dot reads
    // it.
    std::ofstream out(graph, std::ios::binary);
    out << report_dot_graph(v);
  }
  // A drawing is a bonus: a dot that takes too long is stopped rather than holding up the compile.
  const bool bounded = std::system("command -v timeout >/dev/null 2>&1") == 0;
  // Without the timeout command dot runs with no limit. When timeout does stop dot its exit status
  // is not zero, so this ends in the same note as a failed drawing.
  const std::string command = (bounded ? strf("timeout %d ", drawing_seconds) : std::string()) + "dot -Tsvg " +
                              shell_quoted(graph) + " -o " + shell_quoted(svg) + " 2>/dev/null";
  std::string text;
  // The SVG is read only after dot reports success, and before both temporary files are removed,
  // which happens whether or not the drawing worked.
  const bool drawn = std::system(command.c_str()) == 0 && read_file(svg, text);
  std::remove(graph.c_str());
  std::remove(svg.c_str());
  // dot puts an XML declaration and a doctype before the svg element; they have no place inside an
  // HTML body, so the text is cut to start at the tag.
  const std::size_t at = text.find("<svg");
  if (!drawn || at == std::string::npos) {
    note = "No drawing: dot did not draw the graph.";
    return "";
  }
  return text.substr(at);
}

}  // namespace

// Returns true only once the report is committed. A missing drawing is no failure: the page then
// carries the note in its place.
bool write_html_report(const report_input& in, const std::string& file) {
  std::string note;
  const std::string svg = drawing(in.view, file, note);
  const std::string page = html_report(in, svg, note);
  // Staged as every output is: a failed or interrupted run leaves the old report whole.
  staged_output_file out(file);
  if (out.good()) out.stream() << page;
  // good is asked again because the write itself can fail, for example on a full disk; commit is
  // not reached in that case.
  if (!out.good() || !out.commit()) {
    print("%s: can't write the report %s\n", app.name, file.c_str());
    return false;
  }
  print("%s: report: %s (%zu bytes)\n", app.name, file.c_str(), page.size());
  return true;
}
