// The job list: the queued UUCP jobs of every neighbour, one line each, and
// the deletion of one job by its number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "queue/job_line.h"
#include "queue/queue_layout.h"

// joblist's command line: none lists the jobs, "?" shows the usage, "-d"
// (any case) deletes the job numbered by the next argument; anything else
// (another option, an argument more, "-d" without a number) is a usage
// error that ends the program with exit code 2.
void RunJoblist(const std::vector<std::string>& args);

// Lists the jobs of every neighbour of L.sys. Ends the program (exit code 1)
// when L.sys, the queue folder or a job description file cannot be read.
void ListJobs();

// Deletes one job: its description file in the local system's directory,
// then the data file and the command file that its last "F" line names.
// A job number that is not four letters or digits, or an "F" line that
// names no file of this job in a neighbour's directory, is refused with an
// "Error: " line and nothing is deleted. A file that exists but that this
// user may not delete stops the program with the run time's I/O error stop,
// before any file of the job goes.
void DeleteJob(std::string_view job_number);

// The path of a UUCP spool name such as D.foobarA0042 in the queue
// (SPOOL/uucp/foobar/a0042.d), or empty when the name is not a spool name:
// an absolute name, one without "." as its second character, or one that
// could name a file outside a queue directory (a "/", "\", "|", ":", ".." or a
// control character). A name without a system part writes "FAILED" and its
// explanation and ends the program with exit code 1.
std::string SpoolFilePath(std::string_view spool_name);

// True for a job number as the listing shows it: four letters or digits.
bool IsJobNumber(std::string_view text);


// The command ("C") and requestor ("R") values of a job description text,
// lines ended by line feeds; the last line of a kind counts.
struct JobDescription {
  std::string command;
  std::string requestor;
};
JobDescription ParseJobDescription(std::string_view text);

