// history_probe: fills a history with a number of Message-IDs, or looks up
// IDs in one (the history benchmark: the lookup time from 10,000 to
// 1,000,000 entries).
//
//   history_probe fill PATH N   N entries <i@probe.example>, committed in steps
//   history_probe look PATH N   10,000 lookups of IDs that are not there and
//                               10,000 of IDs spread over the N that are
#include <cstdio>
#include <cstdlib>
#include <string>

#include "news/history.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: history_probe fill|look PATH N\n");
    return 2;
  }
  const std::string verb = argv[1];
  const long n = std::atol(argv[3]);
  news::History history;
  std::string error;
  if (!history.Open(argv[2], &error)) {
    std::fprintf(stderr, "history_probe: %s\n", error.c_str());
    return 1;
  }
  auto id = [](long i) { return "<" + std::to_string(i) + "@probe.example>"; };
  if (verb == "fill") {
    for (long i = 0; i < n; ++i) {
      if (!history.Remember(id(i), 1000000 + i, &error) || (i % 100000 == 99999 && !history.Commit(&error))) {
        std::fprintf(stderr, "history_probe: %s\n", error.c_str());
        return 1;
      }
    }
    return history.Commit(&error) ? 0 : 1;
  }
  if (verb != "look" || n <= 0) return 2;
  long found = 0;
  for (long i = 0; i < 10000; ++i) {
    found += history.Contains(id(n + i));
    found += history.Contains(id(i * (n / 10000)));
  }
  if (found != 10000) {
    std::fprintf(stderr, "history_probe: %ld of 10000 found\n", found);
    return 1;
  }
  return 0;
}
