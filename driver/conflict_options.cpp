/*
 * Follows up a finished build according to the conflict options. The automaton is viewed once, its
 * conflict pairs are collected from that view, and the same explained pairs serve both the printed
 * text and the HTML report. The conflict count is judged last, so a run that fails for its
 * conflicts has already given its explanations and report.
 */
#include "driver/conflict_options.h"

#include <chrono>

#include "automaton/counterexample.h"
#include "output/html_report.h"
#include "support/app.h"
#include "support/text.h"

namespace {

constexpr double default_explain_seconds = 5;

std::string explanations_text(const std::vector<explained_pair>& explained, double seconds) {
  std::string out = "\nConflict explanations\n\n";
  int unifying = 0, non_unifying = 0, merged = 0, skipped = 0;
  for (const explained_pair& e : explained) {
    out += e.text;
    out += "\n";
    switch (e.kind) {
      case explained_pair::unifying: ++unifying; break;
      case explained_pair::non_unifying: ++non_unifying; break;
      case explained_pair::merge_made: ++merged; break;
      case explained_pair::not_searched: ++skipped; break;
      case explained_pair::no_example: break;
    }
  }
  // The total covers pairs of each kind, but no_example has no count of its own: 2 unifying, 1
  // non-unifying, 1 merged and 1 without an example print as 5 (2, 1, 1).
  out += strf("Explanations: %zu (%d unifying, %d non-unifying, %d made by merging)\n", explained.size(), unifying,
              non_unifying, merged);
  if (skipped)
    out += strf("The time bound (%g s) ran out: the last %d are listed without examples (--explain-time=SECONDS)\n",
                seconds, skipped);
  out += "\n";
  return out;
}

}  // namespace

int after_conflicts(automaton& a, const long_option_settings& features, const std::string& grammar_file, int status) {
  // A failed stage keeps its own status, and nothing is explained or reported for it.
  if (status != 0) return status;
  if (features.explain || !features.report.empty()) {
    explain_settings settings;  // the clock starts here
    const automaton_view view = view_of(a);
    // Only the report uses the clashes, so --explain alone leaves them empty.
    const std::vector<clash> clashes = features.report.empty() ? std::vector<clash>() : clashes_of(view);
    const std::vector<conflict_pair> pairs = conflict_pairs(view);
    settings.seconds = features.explain_seconds > 0 ? features.explain_seconds : default_explain_seconds;
    settings.grammar_file = grammar_file;
    std::vector<explained_pair> explained;
    if (features.explain || !pairs.empty()) explained = explain_pairs(view, pairs, settings);
    if (features.explain && !pairs.empty()) print_text(explanations_text(explained, settings.seconds));
    if (!features.report.empty()) {
      report_input in{view, clashes, pairs, explained, grammar_file, a.shift_reduce_conflicts,
                      a.reduce_reduce_conflicts};
      // A report that can't be written gives status 1, even when --conflicts-fail would have
      // returned conflicts_failed.
      if (!write_html_report(in, features.report)) return 1;
    }
  }
  if (features.conflicts_fail && a.shift_reduce_conflicts + a.reduce_reduce_conflicts > 0) return conflicts_failed;
  return 0;
}
