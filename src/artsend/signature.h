// The poster's signature: which of the two ways of adding it applies.
//
// The line editor ends an article with its own signature block (a "---"
// line and the signature file) unless the user typed ".ns"; filing can
// append the signature file as well when AUTOSIG is on. An article carries
// at most one signature, chosen by the way its body was written:
//   - line editor: the editor's block, unless ".ns" was given; filing adds
//     none, whatever AUTOSIG says;
//   - external editor: the block that filing appends when AUTOSIG is on.
#pragma once

#include <string>

namespace artsend {

// How the body of the article was written.
enum class EntryMode { kLineEditor, kExternalEditor };

enum class SignatureSource {
  kNone,             // no signature
  kLineEditorBlock,  // the line editor adds its block to the buffer
  kFiling,           // FileArticle appends it to every stored copy
};

// The one signature an article gets. no_signature: ".ns" was typed in the
// line editor.
SignatureSource ArticleSignature(EntryMode mode, bool no_signature);

// The signature file: SIGDIR/<USER>.
std::string SignaturePath();

}  // namespace artsend
