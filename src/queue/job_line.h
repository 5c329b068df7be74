// One line of the job list: the job's name, its requestor, size, date and
// command in their colours and columns. Both queue layouts write their jobs
// through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace queue {

// The white part of a job line: the requestor, the size right-aligned so
// that the two end in column 15 (no blank after a requestor of 15 or more),
// two blanks, and the date and time of the DOS packed date and time as
// "SEP 20 14:05 ". A month outside 1 to 12 shows as "???".
std::string JobDetails(std::string_view requestor, int64_t size, uint16_t date, uint16_t time);

// The job's number or name and two blanks, in light magenta.
void WriteJobName(std::string_view name);

// The rest of the line: the requestor and JobDetails in white, the command
// in light cyan, and the line end.
void WriteJobRest(std::string_view requestor, int64_t size, uint16_t date, uint16_t time, std::string_view command);

// The line that opens a deletion, "Deleting Job <name>", between blank lines.
void WriteDeletingJob(std::string_view name);

}  // namespace queue
