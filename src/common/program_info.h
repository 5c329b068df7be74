// --help and --version, the same way for every program of the suite.
//
// Each program's main begins with one call, before anything else:
//   AnswerHelpOrVersion(argc, argv, "artsend");
// When the program's only argument is --help or --version this prints the
// program's help (what it does, its arguments, the files it reads, its exit
// codes) or its name and the suite's version on standard output and ends the
// program with exit code 0; otherwise it returns and nothing changes.
#pragma once

#include <string>
#include <string_view>

namespace common {

void AnswerHelpOrVersion(int argc, char** argv, std::string_view program);

// For a program that takes no arguments (artsend, spoolsum, grpdirs,
// drello-install), called right after AnswerHelpOrVersion: any argument is
// a usage error, named with the usage line on standard error, and the
// program ends with exit code 2 before it starts.
void RefuseArguments(int argc, char** argv, std::string_view program);

// The help text of a program of the suite ("" for an unknown name).
std::string HelpText(std::string_view program);
// The version line: the program's name and the suite's version.
std::string VersionText(std::string_view program);

}  // namespace common
