// Message entry: the body is written in the line editor or in the external
// editor, the whole article goes into the temporary article file, and
// "Send, Edit, Abort: " decides what becomes of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace artsend {

// The entry loop after a header block of header_lines buffer lines.
// answered_path: the article a follow-up answers (quoted once, in the
// external editor), empty for a new article. Returns when the article was
// sent or aborted or entry failed: true when it was posted whole (Posting::
// Complete). The article goes into a temporary file
// of this run's own whose name begins with temp_prefix (see NewTempFile);
// "Abort" leaves it there. An Edit keeps what was written: the line editor
// goes on after the body, the external editor runs again on the file as the
// user left it. Send is refused while the article has no text. Whatever
// ends the run before the article is filed, text the user wrote stays in
// the temporary file and one line says where; a file without it is removed.
// references: the References value of a follow-up (empty for a new
// article), added to the article when it is filed.
bool EnterAndSend(int header_lines, std::string answered_path, bool line_editor, const std::string& temp_prefix,
                  const std::string& references);

// Writes the follow-up quotation of the article at answered_path into out:
// the attribution line, then every body line with ">" in front. False after
// the diagnostic line when the article cannot be opened or closed.
bool WriteQuotation(platform::TextFile& out, std::string_view answered_path);

}  // namespace artsend
