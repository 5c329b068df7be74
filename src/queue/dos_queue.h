// This suite's own queue layout: below the uucp folder of SPOOL one folder
// per system, named by the first seven characters of its name. A job for a
// neighbour is its command file "<stem>.C" and data file "<stem>.D" in the
// neighbour's folder, and its description "<stem>.B" in the local system's
// folder (job_name.h); a neighbour's folder also holds execute files "*.X".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "queue/queue_layout.h"

namespace queue {

class QueueDirectory;

class DosQueueLayout : public QueueLayout {
 public:
  DosQueueLayout();
  ~DosQueueLayout() override;

  // The L.sys name cut to 8 characters.
  std::string NeighbourName(std::string_view systems_name) const override;
  // Both kinds in one pass over the folder; a folder that cannot be read is
  // reported and counts as unread.
  QueueCounts Count(const std::string& neighbour) override;
  // One line per command file in the folder's order, with the requestor and
  // command of its description (read from the local system's folder, named
  // after LOGNAME) and the size of its data file. Ends the program (exit
  // code 1) when a description file cannot be read.
  void List(const std::string& neighbour) override;
  // The job's description is in the system's folder.
  bool Find(const std::string& system, const JobName& job) override;
  // Deletes the description, then the data file and the command file that
  // its last "F" line names. An "F" line that names no file of this job in
  // another system's folder is refused ("Not a file of job ...").
  void Delete(const std::string& system, const JobName& job) override;

 private:
  // The local system's folder, shared by every neighbour of a listing: its
  // name table, once read, serves the whole listing.
  std::unique_ptr<QueueDirectory> local_;
};

// The path of a UUCP spool name such as D.foobarA0042 in the queue
// (SPOOL/uucp/foobar/a0042.d), or empty when the name is not a spool name:
// an absolute name, one without "." as its second character, or one that
// could name a file outside a queue directory (a "/", "\", "|", ":", ".." or a
// control character). A name without a system part writes "FAILED" and its
// explanation and ends the program with exit code 1.
std::string SpoolFilePath(std::string_view spool_name);

// The command ("C") and requestor ("R") values of a job description text,
// lines ended by line feeds; the last line of a kind counts.
struct JobDescription {
  std::string command;
  std::string requestor;
};
JobDescription ParseJobDescription(std::string_view text);

}  // namespace queue
