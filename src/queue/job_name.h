// Job names and the file names of jobs, both ways, for both queue layouts.
//
// In this queue's own layout a job is numbered by four letters or digits; its
// files share the stem "a<number>" and differ in their kind letter: the
// command file "<stem>.C" and data file "<stem>.D" in the neighbour's folder,
// the description "<stem>.B" in the local system's folder. In Taylor UUCP's
// layout a job is named by its command file "C.<grade><sequence>" without the
// "C.".
//
// Every name taken from outside (a command line, an "F" line, a command
// file's line, a folder's entry) is checked by IsQueueFileName before it is
// used as a file name.
#pragma once

#include <string>
#include <string_view>

namespace queue {

// True when a name can be used as one file name inside a queue folder: not
// empty, not ".", and no "/", "\", "|", ":", "..", wildcard or control
// character.
bool IsQueueFileName(std::string_view name);

// A job's name as joblist shows it and "joblist -d" takes it, checked once.
class JobName {
 public:
  explicit JobName(std::string_view text);

  const std::string& text() const { return text_; }

  // Four letters or digits: the number of a job of this queue's layout.
  bool IsNumber() const { return number_; }
  // One file name: the name of a job in Taylor's layout.
  bool IsTaylorJob() const { return taylor_; }

  // This layout: the job's description file, "A<number>.B".
  std::string DescriptionFile() const;
  // This layout: whether a file name is one of the job's own files, its
  // stem ("a" and the number, in lower case, as the spool names map to) and
  // one kind letter.
  bool OwnsFile(std::string_view file_name) const;
  // Taylor's layout: the job's command file, "C.<name>".
  std::string TaylorCommandFile() const;

 private:
  std::string text_;
  bool number_;
  bool taylor_;
};

// This layout: the stem of a job's file, its first five characters.
std::string_view JobStem(std::string_view file_name);
// This layout: the job number of a command file, the four characters before
// its last ".".
std::string_view JobNumberOf(std::string_view command_file);
// This layout: the name of a command file's companion of another kind
// ('D' data, 'B' description): its stem, ".", and the kind letter in the
// command file's letter case, so that a queue written in one case finds its
// files at the first try.
std::string CompanionName(std::string_view command_file, char kind);
// Taylor's layout: the job a command file holds, its name without "C.".
std::string_view TaylorJobOf(std::string_view command_file);

}  // namespace queue
