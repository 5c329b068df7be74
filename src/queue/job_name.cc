/*
 * Checks job and file names and converts between them by plain text work, without looking at the
 * disk. JobName settles its checks once, when it is built; the free functions cut a command file's
 * name into stem and number or form its companions' names.
 */
#include "queue/job_name.h"

#include "common/text.h"

namespace queue {

using common::LowerCase;

bool IsQueueFileName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Where char is signed, a byte above 127 would compare as below 32, and names with UTF-8
    // letters would be refused.
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\' || c == '|' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

namespace {

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsJobNumber(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

constexpr std::string_view kTaylorCommandPrefix = "C.";

}  // namespace

JobName::JobName(std::string_view text)
    : text_(text), number_(IsJobNumber(text)), taylor_(IsQueueFileName(text)) {}

std::string JobName::DescriptionFile() const { return "A" + text_ + ".B"; }

// The comparison is exact, so file_name must already be in lower case: job 0042 owns "a0042.d" but
// not "A0042.D".
bool JobName::OwnsFile(std::string_view file_name) const {
  if (!number_) return false;
  std::string stem = "a" + LowerCase(text_) + ".";
  return file_name.size() == stem.size() + 1 && file_name.compare(0, stem.size(), stem) == 0;
}

std::string JobName::TaylorCommandFile() const { return std::string(kTaylorCommandPrefix) + text_; }

std::string_view JobStem(std::string_view file_name) { return file_name.substr(0, 5); }

// For "a0042.C" the dot is at 5, giving characters 1 to 4, "0042"; a shorter stem is returned
// whole.
std::string_view JobNumberOf(std::string_view command_file) {
  size_t dot = command_file.find_last_of('.');
  if (dot == std::string_view::npos) dot = command_file.size();
  size_t from = dot > 4 ? dot - 4 : 0;
  return command_file.substr(from, dot - from);
}

std::string CompanionName(std::string_view command_file, char kind) {
  size_t dot = command_file.find_last_of('.');
  bool lower = dot != std::string_view::npos && dot + 1 < command_file.size() && command_file[dot + 1] >= 'a' &&
               command_file[dot + 1] <= 'z';
  std::string name(JobStem(command_file));
  name += '.';
  // The shift expects kind as a capital: 'D' becomes 'd' after "a0042.c".
  name += lower ? static_cast<char>(kind - 'A' + 'a') : kind;
  return name;
}

std::string_view TaylorJobOf(std::string_view command_file) { return command_file.substr(kTaylorCommandPrefix.size()); }

}  // namespace queue
