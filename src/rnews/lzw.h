// compress's .Z format (the LZW coding of the old Unix compress, magic bytes
// 1f 9d), which news batchers still send as "#! cunbatch".
//
// The decoder is our own, and small: Debian has no well-kept library for
// this format (zlib reads gzip and zlib data only), and running a host
// program such as "gzip -d" for every batch would cost a process per batch
// and tie a received batch to what the host has installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rnews {

// The two bytes every .Z stream starts with.
constexpr unsigned char kCompressMagic0 = 0x1f, kCompressMagic1 = 0x9d;

// True when data starts with the magic bytes of a .Z stream.
bool IsCompressData(std::string_view data);

// Decodes a whole .Z stream (magic bytes, flag byte, codes) into *out. False
// with the reason in *error for data that is not such a stream, is cut
// short in a way the codes show (a code that names no string yet), or would
// give more than max_out bytes; *out then holds what was decoded so far.
bool DecompressLzw(std::string_view data, std::string* out, std::string* error,
                   size_t max_out = static_cast<size_t>(-1));

}  // namespace rnews
