/*
 * Inflates gzip or zlib data held in memory into a string, with a cap on the output size. Gunzip
 * runs one zlib stream over the input in slices and grows the output a chunk at a time. Gzip
 * members that follow one another are joined into one output, and IsGzipData decides whether the
 * bytes after a member may be another.
 */
#include "rnews/unpack.h"

#include <zlib.h>

#include <algorithm>

namespace rnews {

namespace {

constexpr int kGzipOrZlib = 15 + 32;  // the largest window, either header
constexpr size_t kChunk = 1 << 16;

}  // namespace

bool IsGzipData(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
         static_cast<unsigned char>(data[1]) == 0x8b;
}

bool Gunzip(std::string_view data, std::string* out, std::string* error, size_t max_out) {
  out->clear();
  z_stream z{};
  if (inflateInit2(&z, kGzipOrZlib) != Z_OK) {
    *error = "zlib could not start";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  size_t left = data.size();
  bool ok = true;
  bool at_member_end = false;
  for (;;) {
    // zlib counts in 32-bit units: the input goes in slices.
    if (z.avail_in == 0 && left > 0) {
      z.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      left -= z.avail_in;
    }
    size_t had = out->size();
    // The output never exceeds max_out, so the subtraction cannot wrap.
    size_t room = std::min(kChunk, max_out - had);
    if (room == 0) {
      *error = "gzip data larger than " + std::to_string(max_out) + " bytes";
      ok = false;
      break;
    }
    out->resize(had + room);
    // Set again each turn, because the resize may have moved the buffer.
    z.next_out = reinterpret_cast<Bytef*>(out->data() + had);
    z.avail_out = static_cast<uInt>(room);
    int rc = inflate(&z, Z_NO_FLUSH);
    out->resize(had + (room - z.avail_out));
    if (rc == Z_STREAM_END) {
      at_member_end = true;
      // Input zlib has not consumed is left plus avail_in: of 100 bytes with 0 and 40 remaining,
      // the next member starts at 60.
      size_t next = data.size() - left - z.avail_in;
      if (next == data.size()) break;
      // Another member follows: only gzip data may.
      if (!IsGzipData(data.substr(next))) {
        *error = "other bytes after the gzip data";
        ok = false;
        break;
      }
      // The reset keeps next_in and avail_in, so decoding carries on at the following member.
      inflateReset(&z);
      at_member_end = false;
      continue;
    }
    if (rc == Z_OK) continue;
    // No progress with all input handed over means the data is cut short; empty input ends here
    // too.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0) {
      *error = "gzip data that ends before its end";
      ok = false;
      break;
    }
    // Out of output room: more room next turn.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) continue;
    *error = std::string("damaged gzip data") + (z.msg ? std::string(" (") + z.msg + ")" : "");
    ok = false;
    break;
  }
  if (ok && !at_member_end) {
    *error = "gzip data that ends before its end";
    ok = false;
  }
  inflateEnd(&z);
  return ok;
}

}  // namespace rnews
