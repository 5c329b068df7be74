// The UUCP queue in the spool: one directory per system below the uucp
// directory of SPOOL, named by the first 7 characters of the system's name
// (or, in Taylor UUCP's layout, by its whole name; see taylor_queue.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The neighbour's name the queue tools use: the name of its L.sys line cut
// to 8 characters.
std::string NeighbourName(std::string_view systems_name);

// The DOS path of a file or pattern in a system's queue directory:
// SPOOL|uucp|<first 7 characters of system>|<name>.
std::string QueuePath(std::string_view system, std::string_view name);

// Reports a queue directory that could not be searched (any error but "not
// there") with the file diagnostics' line, naming the directory; false for
// a code that is a result of the search itself (found, nothing there).
bool ReportSearchError(std::string_view system, int code);

// The L.sys path as the queue tools spell it.
std::string QueueSystemsFilePath();

// The queue folder itself, SPOOL/uucp. Nothing outside it is ever deleted.
std::string QueueFolder();

// True when the queue folder is there; otherwise an "Error: Path Not Found: "
// line names it: a spool folder that does not exist (a typing error in
// drello.cfg) is no empty queue.
bool QueueFolderThere();

// Whether a file to delete may be deleted: true for one that lies in the
// queue, reached through real folders, or that is not there; false after an
// "Error: Not in queue: " line for one reached through a link, one that is
// not a regular file or one out of the queue.
bool MayDeleteQueueFile(const std::string& path);

// Whether a job's files may all be deleted, checked before the first goes
// so that no job is left half deleted: false after MayDeleteQueueFile's
// line for the first it refuses; a file this user may not delete (its
// folder not writable, for one) stops the program with the run time's
// error stop that its deletion would give. Empty paths are skipped.
bool MayDeleteQueueFiles(const std::vector<std::string>& paths);

// Deletes a file of the queue that MayDeleteQueueFile let pass; one that is
// not there is skipped, one that cannot be deleted is the run time's I/O
// error stop.
void DeleteQueueFile(const std::string& path);

// True when a name taken from outside (an "F" line, a command file's line, a
// directory entry) can be used as a file name inside a queue directory: no
// "/", "\", ":", "..", wildcard or control character.
bool IsQueueFileName(std::string_view name);
