// gzip (and zlib) data, as "#! gunbatch", "#! cunbatch" with gzip's magic
// bytes, or a bare gzip stream carry a news batch. Decoded with zlib.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rnews {

// True when data starts with gzip's magic bytes (1f 8b).
bool IsGzipData(std::string_view data);

// Decodes gzip data (one member or several one after the other, as "cat
// a.gz b.gz" makes) or zlib data into *out. False with the reason in *error
// when the data is not such data, is damaged (a bad check sum), ends before
// its end, has other bytes after it, or would give more than max_out bytes.
bool Gunzip(std::string_view data, std::string* out, std::string* error,
            size_t max_out = static_cast<size_t>(-1));

}  // namespace rnews
