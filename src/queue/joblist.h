// The job list: the queued UUCP jobs of every neighbour, one line each, and
// the deletion of one job by its number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace queue {

// joblist's command line: none lists the jobs, "?" shows the usage, "-d"
// (any case) deletes the job numbered by the next argument; anything else
// (another option, an argument more, "-d" without a number) is a usage
// error that ends the program with exit code 2.
void RunJoblist(const std::vector<std::string>& args);

// Lists the jobs of every neighbour of L.sys. Ends the program (exit code 1)
// when L.sys, the queue folder or a job description file cannot be read.
void ListJobs();

// Deletes one job by the name the listing shows for it: the job of that
// name in a neighbour's Taylor queue, or else the job of that number in
// this suite's queue (its description in the folder of SYSNAME). A name
// that is neither, a name queued for two neighbours, or a job whose files
// may not all go is refused with an "Error: " line and nothing is deleted.
// A file that exists but that this user may not delete stops the program
// with the run time's I/O error stop, before any file of the job goes.
void DeleteJob(std::string_view job_name);

}  // namespace queue
