// The article as it leaves for the news tree and the neighbours: what the
// poster wrote, made fit for news servers and readers once Send is chosen.
//   - A follow-up gets its References line, before the Followup-To line.
//   - A Subject, and the name in a From or Reply-To line, beyond ASCII go
//     as RFC 2047 encoded words.
//   - A body (or the signature that filing appends) with any byte beyond
//     ASCII gets the MIME lines that declare it UTF-8 text:
//     "MIME-Version: 1.0", "Content-Type: text/plain; charset=UTF-8" and
//     "Content-Transfer-Encoding: 8bit", unless the header block has a
//     MIME-Version line of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "artsend/signature.h"

namespace artsend {

// The References value of a follow-up to an article whose References value
// and Message-ID are given (RFC 5537): its References, then its Message-ID.
// Longer than 998 characters with "References: " in front, identifiers are
// taken out from the second-oldest on: the first (the thread's start) and
// the latest stay.
std::string FollowUpReferences(std::string_view answered_references, std::string_view answered_id);

// The References and Message-ID values of the article file at path (a
// References line may go on over continuation lines); false after the
// diagnostic line when it cannot be read.
bool ReadThreadHeaders(std::string_view path, std::string* references, std::string* message_id);

// The article's lines (header block, empty line, body) as they are to be
// filed; signature_text: the signature filing will append, if any.
std::vector<std::string> OutgoingLines(const std::vector<std::string>& lines, std::string_view references,
                                       std::string_view signature_text);

// Rewrites the temporary article file at path with OutgoingLines; false
// after the diagnostic line when it cannot be read or written.
bool PrepareForFiling(const std::string& path, std::string_view references, EntryMode mode);

}  // namespace artsend
