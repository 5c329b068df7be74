// The temporary article file and the editor exchange file.
//
// The article is handed from one step of artsend to the next through one
// temporary article file: on the RAMDISK drive when that is set (a letter A
// to Z), else in the spool's tmp folder. The line editor hands its lines to
// the external editor through an exchange file in the same tmp folder. Both
// hold an article in the article file format: header lines "Name: value",
// one empty line, the body lines.
//
// Several users may post at once, so each run makes files of its own: the
// name is the folder's "posttemp" (or "edittmp") followed by "." and six
// letters or digits, chosen when the file is first made and kept for the
// rest of the run. The tmp folder may be shared by the users of a machine,
// so both files are made new for their owner only and never through a
// symbolic link: another user cannot read the article or plant a link that
// makes artsend write over one of the poster's files.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace artsend {

// Where the temporary article files lie and how their names begin:
// "E:posttemp" for RAMDISK E, else SPOOL/uucp/tmp/posttemp. Worked out once,
// when composing starts.
std::string TempArticlePath();

// How the editor exchange files are named: SPOOL/uucp/tmp/edittmp.
std::string EditTempPath();

// Makes a new empty file of this run's own whose name is prefix followed by
// "." and six letters or digits (see TextCreateUniquePrivate) and returns
// its name; empty after the diagnostic line of the file wrappers.
std::string NewTempFile(std::string_view prefix);

// Binds f to path and creates (or empties) it as a file that only its owner
// may read and write; a symbolic link or another user's file in its place is
// refused. False after the diagnostic line of the file wrappers.
bool CreatePrivateFile(platform::TextFile& f, std::string_view path);

}  // namespace artsend
