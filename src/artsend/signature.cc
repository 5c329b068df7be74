/*
 * Picks an article's one signature source from how its body was written, and builds the signature
 * file's path from SIGDIR and USER.
 */
#include "artsend/signature.h"

#include "common/config.h"
#include "common/paths.h"

namespace artsend {

using common::Cfg;
using common::ToDosPath;

SignatureSource ArticleSignature(EntryMode mode, bool no_signature) {
  if (mode == EntryMode::kLineEditor)
    return no_signature ? SignatureSource::kNone : SignatureSource::kLineEditorBlock;
  return Cfg().AUTOSIG ? SignatureSource::kFiling : SignatureSource::kNone;
}

std::string SignaturePath() { return ToDosPath(Cfg().SIGDIR + "|" + Cfg().USER); }

}  // namespace artsend
