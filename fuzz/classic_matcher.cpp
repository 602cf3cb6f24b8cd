// The classic template's matcher for /regular expression/ tokens, compiled from the template's
// own text. The first byte's bit 0 says whether the text starts a line; then comes the
// expression up to the first line feed, then the text. The longest match must equal the one of
// a model that computes, for every node and start position, the set of match ends by brute force.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace classic {
#include "classic_matcher.inc"
}  // namespace classic

namespace {

using ends = std::vector<char>;

class model {
 public:
  model(const classic::regex& r, const std::string& text, int sol) : r_(r), t_(text), n_(static_cast<int>(text.size())), sol_(sol) {}

  int longest() {
    const ends& e = at(r_.root, 0);
    for (int i = n_; i >= 0; --i)
      if (e[i]) return i;
    return -1;
  }

 private:
  bool eol(int c) const { return c == 0 || c == 10 || c == 13; }

  const ends& at(int node, int i) {
    const auto key = std::make_pair(node, i);
    auto found = memo_.find(key);
    if (found != memo_.end()) return found->second;
    ends e(n_ + 1, 0);
    const classic::rx_node& x = r_.node[node];
    switch (x.type) {
      case classic::RX_SET:
        if (i < n_ && x.set[static_cast<unsigned char>(t_[i])]) e[i + 1] = 1;
        break;
      case classic::RX_SOL:
        if (i == 0 ? sol_ : eol(static_cast<unsigned char>(t_[i - 1]))) e[i] = 1;
        break;
      case classic::RX_EOL:
        if (i == n_ || eol(static_cast<unsigned char>(t_[i]))) e[i] = 1;
        break;
      case classic::RX_CAT: {
        const ends first = at(x.a, i);
        for (int j = 0; j <= n_; ++j)
          if (first[j]) merge(e, at(x.b, j));
        break;
      }
      case classic::RX_ALT:
        merge(e, at(x.a, i));
        merge(e, at(x.b, i));
        break;
      case classic::RX_OPT:
        merge(e, at(x.a, i));
        e[i] = 1;
        break;
      case classic::RX_STAR:
      case classic::RX_PLUS: {
        e = at(x.a, i);
        std::vector<char> done(n_ + 1, 0);
        for (bool grew = true; grew;) {
          grew = false;
          for (int j = 0; j <= n_; ++j) {
            if (!e[j] || done[j]) continue;
            done[j] = 1;
            const ends more = at(x.a, j);
            for (int k = 0; k <= n_; ++k)
              if (more[k] && !e[k]) e[k] = 1, grew = true;
          }
        }
        if (x.type == classic::RX_STAR) e[i] = 1;
        break;
      }
      default:
        e[i] = 1;
        break;
    }
    return memo_.emplace(key, std::move(e)).first->second;
  }

  static void merge(ends& into, const ends& from) {
    for (std::size_t k = 0; k < into.size(); ++k) into[k] |= from[k];
  }

  const classic::regex& r_;
  const std::string& t_;
  int n_, sol_;
  std::map<std::pair<int, int>, ends> memo_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int sol = data[0] & 1;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t line_end = rest.find('\n');
  if (line_end == std::string::npos) return 0;
  const std::string expression = rest.substr(0, line_end).c_str();  // a C string in the program
  const std::string text = rest.substr(line_end + 1);

  classic::regex r{};
  r.p = expression.c_str();
  r.root = classic::rx_alternation(&r);
  classic::rx_compile(&r);
  const int got = classic::rx_longest(&r, text.data(), static_cast<int>(text.size()), sol);
  // The model is cubic; it checks the inputs small enough for it.
  if (r.count <= 200 && text.size() <= 512) {
    const int want = model(r, text, sol).longest();
    if (got != want) {
      std::fprintf(stderr, "classic matcher: longest match %d, the model says %d\n", got, want);
      std::abort();
    }
  }
  classic::rx_free(&r);
  return 0;
}
