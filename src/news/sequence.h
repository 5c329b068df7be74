// The site's running article sequence number, the local part of every
// Message-ID written here. It lives in the sequence file (LIBDIR|news|seq),
// one line holding the next number with leading zeros to four digits.
#pragma once

#include <string>

namespace news {

std::string SequencePath();

// Hands out the number in the sequence file and leaves the next one there.
// The result is the number as the file holds it, without leading blanks
// ("0042", or "12" from a file holding 12); a missing file gives "0001"; a
// file whose first line is not a number is reported and begins again at a
// number no earlier run can have handed out: the seconds since 1970. The
// number has 64 bits; at 18446744073709551615 it cannot be raised, which is
// reported and ends the program. A file that cannot be read or rewritten is
// reported and ends the program with exit code 1, the old file left as it
// was. The file is read and rewritten under its lock (seq.lock), so two
// programs running at once never get the same number.
std::string NextSequence();

}  // namespace news
