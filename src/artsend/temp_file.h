// The temporary article file and the editor exchange file.
//
// The article is handed from one step of artsend to the next through one
// temporary article file, posttemp: on the RAMDISK drive when that is set
// (a letter A to Z), else in the spool's tmp folder. The line editor hands
// its lines to the external editor through edittmp in the same tmp folder.
// Both hold an article in the article file format: header lines
// "Name: value", one empty line, the body lines.
//
// The tmp folder may be shared by the users of a machine, so both files are
// created for their owner only and never through a symbolic link: another
// user cannot read the article or plant a link that makes artsend write
// over one of the poster's files.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

// The temporary article file: "E:posttemp" for RAMDISK E, else
// SPOOL/uucp/tmp/posttemp. Worked out once, when composing starts.
std::string TempArticlePath();

// The editor exchange file: SPOOL/uucp/tmp/edittmp.
std::string EditTempPath();

// Binds f to path and creates (or empties) it as a file that only its owner
// may read and write; a symbolic link or another user's file in its place is
// refused. False after the diagnostic line of the file wrappers.
bool CreatePrivateFile(platform::TextFile& f, std::string_view path);
