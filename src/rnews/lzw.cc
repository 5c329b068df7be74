#include "rnews/lzw.h"

#include <cstdint>
#include <vector>

namespace rnews {

namespace {

constexpr int kFirstBits = 9;
constexpr int kMostBits = 16;
constexpr unsigned kBlockModeFlag = 0x80;  // code 256 clears the table
constexpr unsigned kReservedFlags = 0x60;
constexpr unsigned kBitsMask = 0x1f;
constexpr uint32_t kClear = 256;
constexpr size_t kHeaderSize = 3;

}  // namespace

bool IsCompressData(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == kCompressMagic0 &&
         static_cast<unsigned char>(data[1]) == kCompressMagic1;
}

bool DecompressLzw(std::string_view data, std::string* out, std::string* error, size_t max_out) {
  out->clear();
  if (!IsCompressData(data) || data.size() < kHeaderSize) {
    *error = "not compress data";
    return false;
  }
  const unsigned flags = static_cast<unsigned char>(data[2]);
  const int max_bits = static_cast<int>(flags & kBitsMask);
  const bool block_mode = (flags & kBlockModeFlag) != 0;
  if ((flags & kReservedFlags) != 0) {
    *error = "compress data with unknown flags";
    return false;
  }
  if (max_bits < kFirstBits || max_bits > kMostBits) {
    *error = "compress data with " + std::to_string(max_bits) + "-bit codes";
    return false;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(data.data()) + kHeaderSize;
  const size_t in_size = data.size() - kHeaderSize;
  const size_t in_bits = in_size * 8;
  const uint32_t max_max_code = 1u << max_bits;

  // The string of code c is the string of prefix[c] followed by suffix[c];
  // codes below 256 are the bytes themselves.
  std::vector<uint16_t> prefix(max_max_code, 0);
  std::vector<unsigned char> suffix(max_max_code, 0);
  for (uint32_t c = 0; c < 256; ++c) suffix[c] = static_cast<unsigned char>(c);
  std::vector<unsigned char> stack;
  stack.reserve(max_max_code);

  // The largest code of the current width; at the widest, the table's size
  // (no code reaches it, so the width never grows beyond).
  int n_bits = kFirstBits;
  auto largest_code = [&] { return n_bits == max_bits ? max_max_code : (1u << n_bits) - 1; };
  uint32_t max_code = largest_code();
  uint32_t free_ent = block_mode ? kClear + 1 : kClear;
  // compress writes its codes in groups of n_bits bytes (eight codes) and,
  // when the code width grows or the table is cleared, starts the next code
  // at the next group of the old width: the bits up to there are padding.
  size_t pos = 0, group_start = 0;
  auto skip_to_group_end = [&] {
    const size_t group = static_cast<size_t>(n_bits) * 8;
    size_t into = (pos - group_start) % group;
    if (into != 0) pos += group - into;
    group_start = pos;
  };

  bool first = true;
  uint32_t old_code = 0;
  unsigned char fin_char = 0;
  for (;;) {
    if (free_ent > max_code) {
      skip_to_group_end();
      ++n_bits;
      max_code = largest_code();
    }
    if (pos + static_cast<size_t>(n_bits) > in_bits) break;
    // Codes are packed from the low bits of each byte up; a code of up to 16
    // bits spans at most three bytes.
    size_t at = pos >> 3;
    uint32_t window = in[at];
    if (at + 1 < in_size) window |= static_cast<uint32_t>(in[at + 1]) << 8;
    if (at + 2 < in_size) window |= static_cast<uint32_t>(in[at + 2]) << 16;
    uint32_t code = (window >> (pos & 7)) & ((1u << n_bits) - 1);
    pos += static_cast<size_t>(n_bits);

    if (first) {
      if (code >= 256) {
        *error = "compress data that does not start with a byte";
        return false;
      }
      if (max_out == 0) {
        *error = "compress data larger than 0 bytes";
        return false;
      }
      first = false;
      old_code = code;
      fin_char = static_cast<unsigned char>(code);
      out->push_back(static_cast<char>(fin_char));
      continue;
    }
    if (code == kClear && block_mode) {
      skip_to_group_end();
      n_bits = kFirstBits;
      max_code = largest_code();
      free_ent = kClear;  // the next entry made is 256 itself, which no code can name
      continue;
    }
    const uint32_t in_code = code;
    stack.clear();
    if (code >= free_ent) {
      // The one code that may name the entry about to be made: the
      // previous string followed by its own first byte.
      if (code > free_ent) {
        *error = "corrupt compress data (code " + std::to_string(code) + " before it is defined)";
        return false;
      }
      stack.push_back(fin_char);
      code = old_code;
    }
    // Each entry's prefix is an older entry, so the walk ends.
    while (code >= 256) {
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    fin_char = static_cast<unsigned char>(code);
    stack.push_back(fin_char);
    if (stack.size() > max_out - out->size()) {
      *error = "compress data larger than " + std::to_string(max_out) + " bytes";
      return false;
    }
    out->append(stack.rbegin(), stack.rend());
    if (free_ent < max_max_code) {
      prefix[free_ent] = static_cast<uint16_t>(old_code);
      suffix[free_ent] = fin_char;
      ++free_ent;
    }
    old_code = in_code;
  }
  return true;
}

}  // namespace rnews
