/*
 * Walks a view of the whole input with one position, at_, and hands out views into it, so the
 * input must outlive the reader and its items. Next sends the first call to First, which picks the
 * form from the leading bytes, and later calls to NextInBatch while batch_ is set. Between calls
 * in a batch, at_ stands where the next "#! rnews" line has to start. An item that takes all the
 * remaining input moves at_ to the end.
 */
#include "rnews/batch_reader.h"

#include <utility>

#include "rnews/lzw.h"
#include "rnews/unpack.h"

namespace rnews {

namespace {

constexpr std::string_view kMark = "#!";
constexpr std::string_view kRnewsLine = "#! rnews ";
// A byte count has at most this many digits (a batch of up to 10^15 bytes).
constexpr size_t kCountDigits = 15;
// How much of a line a reason quotes.
constexpr size_t kQuoted = 40;

// The line at from, without its line end, and where the next one starts
// (input.size() when it has no line end).
std::string_view LineAt(std::string_view input, size_t from, size_t* next) {
  size_t end = input.find('\n', from);
  if (end == std::string_view::npos) {
    *next = input.size();
    return input.substr(from);
  }
  *next = end + 1;
  return input.substr(from, end - from);
}

// The start of a line in a reason: printable ASCII, others as "?".
std::string Quote(std::string_view line) {
  std::string quoted;
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, they fail the second.
  for (char c : line.substr(0, kQuoted)) quoted += c >= 0x20 && c < 0x7f ? c : '?';
  if (line.size() > kQuoted) quoted += "...";
  return "\"" + quoted + "\"";
}

// The words of a "#!" line: "#! cunbatch" -> "cunbatch".
std::string_view Command(std::string_view line) {
  // The line must start with kMark: substr throws when the line is shorter than that.
  std::string_view rest = line.substr(kMark.size());
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  rest = rest.substr(start);
  size_t end = rest.find_last_not_of(" \t\r");
  return rest.substr(0, end + 1);
}

}  // namespace

bool BatchReader::Next(BatchItem* item) {
  *item = BatchItem();
  if (!started_) {
    started_ = true;
    return First(item);
  }
  if (batch_) return NextInBatch(item);
  return false;
}

// Returns true because the bad item is itself handed out; clearing batch_ makes the following Next
// return false.
bool BatchReader::Bad(size_t from, std::string reason, BatchItem* item) {
  item->kind = ItemKind::kBad;
  item->text = input_.substr(from);
  item->reason = std::move(reason);
  item->offset = from;
  at_ = input_.size();
  batch_ = false;
  return true;
}

bool BatchReader::First(BatchItem* item) {
  if (input_.empty()) return false;
  if (IsGzipData(input_) || IsCompressData(input_)) {
    item->kind = ItemKind::kCompressed;
    item->packing = IsGzipData(input_) ? Packing::kGzip : Packing::kCompress;
    item->text = input_;
    at_ = input_.size();
    return true;
  }
  if (input_.substr(0, kMark.size()) != kMark) {
    item->kind = ItemKind::kArticle;
    item->text = item->framed = input_;
    at_ = input_.size();
    return true;
  }
  size_t next;
  std::string_view line = LineAt(input_, 0, &next);
  std::string_view command = Command(line);
  if (line.substr(0, kRnewsLine.size()) == kRnewsLine) {
    batch_ = true;
    // at_ is still 0, so NextInBatch reads this first line again, now for its count.
    return NextInBatch(item);
  }
  if (command == "cunbatch" || command == "gunbatch") {
    std::string_view data = input_.substr(next);
    // The look of the data goes before the command: .Z data after gunbatch becomes kCompress, and
    // gunbatch cannot reach the Bad below.
    if (IsGzipData(data) || (command == "gunbatch" && !IsCompressData(data))) {
      item->packing = Packing::kGzip;
    } else if (IsCompressData(data)) {
      item->packing = Packing::kCompress;
    } else {
      return Bad(0, "\"#! cunbatch\" is followed by neither compress nor gzip data", item);
    }
    item->kind = ItemKind::kCompressed;
    item->text = data;
    item->offset = next;
    at_ = input_.size();
    return true;
  }
  return Bad(0, "unknown kind of batch " + Quote(line), item);
}

bool BatchReader::NextInBatch(BatchItem* item) {
  if (at_ >= input_.size()) return false;
  size_t start = at_, next;
  std::string_view line = LineAt(input_, start, &next);
  if (line.substr(0, kRnewsLine.size()) != kRnewsLine)
    return Bad(start, "no \"#! rnews\" line at byte " + std::to_string(start) + " but " + Quote(line), item);
  // next is input_.size() with or without a final line end, so the last byte decides: "#! rnews
  // 0\n" at the end is an empty article, "#! rnews 0" is bad.
  if (next == input_.size() && (input_.empty() || input_.back() != '\n'))
    return Bad(start, "the batch ends in its \"#! rnews\" line at byte " + std::to_string(start), item);
  std::string_view digits = line.substr(kRnewsLine.size());
  if (!digits.empty() && digits.back() == '\r') digits.remove_suffix(1);
  // At most 15 digits keep the count below 10^15, which a 64-bit size_t holds.
  bool number = !digits.empty() && digits.size() <= kCountDigits &&
                digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!number) return Bad(start, "the byte count at byte " + std::to_string(start) + " is no number: " + Quote(line), item);
  size_t count = 0;
  for (char c : digits) count = count * 10 + static_cast<size_t>(c - '0');
  size_t left = input_.size() - next;
  // Comparing with the bytes left, not adding count to next first, leaves no sum that could
  // overflow.
  if (count > left)
    return Bad(start, "the byte count " + std::to_string(count) + " at byte " + std::to_string(start) +
                          " runs past the end of the batch (" + std::to_string(left) + " bytes left)",
               item);
  item->kind = ItemKind::kArticle;
  item->text = input_.substr(next, count);
  // With "#! rnews 5\n" at byte 0, next is 11, text is bytes 11 to 15, framed is 16 bytes long and
  // at_ becomes 16.
  item->framed = input_.substr(start, next - start + count);
  item->offset = start;
  at_ = next + count;
  return true;
}

}  // namespace rnews
