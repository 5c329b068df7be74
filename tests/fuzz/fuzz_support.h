// What the fuzz targets share: a scratch site that lives as long as the
// fuzzer, the program's screen captured into a string, and runs of program
// code in which an end of the program (Halt) comes back to the target
// instead of ending the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Lays out the scratch site (drello.cfg, news and queue folders) in a fresh
// folder, starts the units as a program does and reads the site's
// drello.cfg; called once from LLVMFuzzerInitialize. The folder is removed
// when the fuzzer ends.
void Init();

// The host path of a file of the site ("lib/news/active"), and the site's
// folder itself for "".
std::string SitePath(std::string_view name);

// Writes a file of the site, making its folders.
void WriteSiteFile(std::string_view name, std::string_view content);

// Lays the queue out anew: the local folder with the descriptions of jobs
// 0042 and 0043, two neighbours' folders with their data and command files,
// a neighbour's folder that is a symbolic link to a folder outside the
// spool, a neighbour's data file that is a link to a file outside, and files
// outside the queue. description is job 0042's
// description file.
void LayOutQueue(std::string_view description);

// Aborts, naming the file, when a file went missing between before and
// after (two SiteFiles) that is not one of job's own: its description file
// in the local folder, its data and command files in a neighbour's folder.
void CheckOnlyJobDeleted(const std::set<std::string>& before, const std::set<std::string>& after,
                         std::string_view job);

// Every file and link below the site's folder (links not followed), as
// paths relative to it.
std::set<std::string> SiteFiles();

// Runs program code with its screen output captured. Returns the exit code
// when the code ended the program (Halt), -1 when it returned. Descriptors
// that the code left open are closed. Output that holds an escape byte
// (the plain text of a screen that is not a terminal must not) aborts.
int Run(const std::function<void()>& code);

// The screen output of the last Run.
const std::string& Output();

// The input split at NUL bytes (the pieces of a command line).
std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size);

// Reports a broken invariant and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& why);

}  // namespace fuzz
