// Splits what a neighbour sent (uuxqt's standard input for rnews, or a file)
// into articles.
//
// The forms taken:
//   #! rnews <bytes>          an article of exactly that many bytes follows;
//   <article>                 one after the other, as many as there are
//   #! cunbatch               compress (.Z) or gzip data follows
//   #! gunbatch               gzip data follows
//   <gzip or .Z data>         the whole input compressed, without a line
//   anything else             one article, the whole input
// Compressed data is handed out as it is: its decompressed text is read
// again as one of these forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rnews {

enum class ItemKind {
  kArticle,     // one article
  kCompressed,  // the rest of the input is compressed
  kBad,         // bytes that are no article: kept, with the reason
};

enum class Packing { kCompress, kGzip };

struct BatchItem {
  ItemKind kind = ItemKind::kArticle;
  // kArticle: the article's bytes; kCompressed: the compressed data; kBad:
  // the bytes to keep (from where the batch went wrong to its end).
  std::string_view text;
  // kArticle: the article as the input framed it: with its "#! rnews" line
  // in a batch, the article alone otherwise. What is kept when the article
  // itself is refused, so that it can be given to rnews again.
  std::string_view framed;
  Packing packing = Packing::kGzip;  // kCompressed
  std::string reason;                // kBad
  size_t offset = 0;                 // where framed (or text) starts in the input
};

class BatchReader {
 public:
  explicit BatchReader(std::string_view input) : input_(input) {}
  // The next item; false at the end of the input. After a kBad or
  // kCompressed item the input is at its end.
  bool Next(BatchItem* item);

 private:
  bool First(BatchItem* item);
  bool NextInBatch(BatchItem* item);
  bool Bad(size_t from, std::string reason, BatchItem* item);

  std::string_view input_;
  size_t at_ = 0;
  bool started_ = false;
  bool batch_ = false;  // the input is a "#! rnews" batch
};

}  // namespace rnews
