// Header text beyond ASCII: the encoded words of RFC 2047
// ("=?UTF-8?Q?Caf=C3=A9?="), in which a Subject or the name in a From line
// travels through news servers that take ASCII headers only.
#pragma once

#include <string>
#include <string_view>

namespace news {

// Unstructured header text (a Subject) with its non-ASCII part as UTF-8
// encoded words: the leading words that are plain ASCII stay as they are
// ("Re: "), the rest from the first word with a byte of 128 or more on is
// encoded, in words of at most 75 characters that never split a
// character. Text that is plain ASCII, or not valid UTF-8, comes back
// unchanged.
std::string EncodeHeaderText(std::string_view text);

// An address line's value ("joe@marmot (Jöe Sample)" or "Jöe Sample
// <joe@marmot>") with the name encoded: the comment's text in parentheses,
// or the phrase before "<"; otherwise as EncodeHeaderText.
std::string EncodeAddress(std::string_view value);

// Header text with its encoded words decoded (charsets UTF-8, US-ASCII and
// ISO-8859-1, encodings Q and B, in any letter case); the blanks between two
// encoded words go. A word that does not decode to valid text stays as it
// is. Control characters a word decodes to become blanks, so a decoded
// value can never break a line of the header block.
std::string DecodeHeaderText(std::string_view text);

}  // namespace news
