// What a neighbour sends, before anything is filed: the batch reader, the
// header checks of each article, compress's LZW decoder and gzip. The first
// byte chooses what reads the rest: 0 the batch reader, 1 the LZW decoder
// (the .Z magic bytes put in front), 2 gzip. Whatever comes, the batch
// reader's items lie one after the other and cover the input, a kept part
// runs to its end, no decoder gives more than it may, and an article that
// passes the checks keeps every byte when the site's name goes into its Path.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "rnews/batch_reader.h"
#include "rnews/incoming_article.h"
#include "rnews/lzw.h"
#include "rnews/unpack.h"

using rnews::BatchItem;
using rnews::BatchReader;
using rnews::CheckArticle;
using rnews::DecompressLzw;
using rnews::Gunzip;
using rnews::IncomingArticle;
using rnews::ItemKind;
using rnews::WithSiteInPath;

namespace {

constexpr size_t kMostOut = 1 << 22;

void CheckBatch(std::string_view input) {
  BatchReader reader(input);
  BatchItem item;
  size_t at = 0;
  bool ended = false;
  while (reader.Next(&item)) {
    if (ended) fuzz::Fail("an item after a kept part or compressed data");
    switch (item.kind) {
      case ItemKind::kArticle: {
        if (item.offset != at || input.substr(item.offset, item.framed.size()) != item.framed)
          fuzz::Fail("an article is not where the one before ended");
        if (item.framed.substr(item.framed.size() - item.text.size()) != item.text)
          fuzz::Fail("an article is not the end of its framing");
        at = item.offset + item.framed.size();
        IncomingArticle article;
        std::string reason;
        if (CheckArticle(item.text, &article, &reason)) {
          std::string with = WithSiteInPath(item.text, article, "marmots");
          if (with.size() < item.text.size() + 8 || article.message_id.size() > 250 || article.newsgroups.empty())
            fuzz::Fail("an article that passed the checks lost bytes or has no Message-ID");
        } else if (reason.empty()) {
          fuzz::Fail("an article refused without a reason");
        }
        break;
      }
      case ItemKind::kBad:
        if (item.offset != at || item.text != input.substr(at) || item.reason.empty())
          fuzz::Fail("a kept part is not the rest of the input from where it went wrong");
        ended = true;
        break;
      case ItemKind::kCompressed:
        if (item.text != input.substr(item.offset)) fuzz::Fail("compressed data is not the rest of the input");
        ended = true;
        break;
    }
  }
  if (!ended && at != input.size()) fuzz::Fail("the items do not cover the input");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string out, error;
  switch (data[0] % 3) {
    case 0:
      CheckBatch(rest);
      break;
    case 1: {
      std::string z = "\x1f\x9d" + std::string(rest);
      bool ok = DecompressLzw(z, &out, &error, kMostOut);
      if (out.size() > kMostOut) fuzz::Fail("the LZW decoder gave more than it may");
      if (!ok && error.empty()) fuzz::Fail("the LZW decoder failed without a reason");
      if (ok) CheckBatch(out);
      break;
    }
    default: {
      bool ok = Gunzip(rest, &out, &error, kMostOut);
      if (out.size() > kMostOut) fuzz::Fail("gzip gave more than it may");
      if (!ok && error.empty()) fuzz::Fail("gzip failed without a reason");
      break;
    }
  }
  return 0;
}
