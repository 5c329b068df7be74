// The news log file (SPOOL|news|logfile): created empty when missing. The
// suite writes nothing into it; other news software on the site does.
#pragma once

#include <string>

namespace news {

std::string NewsLogPath();

// Creates the news log when it is missing; a failure to create or close it
// is shown and ends the program with exit code 1.
void EnsureNewsLog();

}  // namespace news
