// DOS error numbers and the run time's own input/output error numbers, as the
// programs report them, and the mapping from POSIX errno values.
#pragma once

#include <string>

namespace platform {

enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidEnvironment = 10,
  kInvalidFormat = 11,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kGeneralFailure = 31,
  // A lock another program holds (and did not let go in time).
  kLockViolation = 33,
  kFileExists = 80,
  kDiskFull = 39,
  // A path longer than the host takes (its whole length, or one name).
  kPathTooLong = 206,
  // A file where a folder belongs, met by a folder search.
  kNotAFolder = 267,
  // Symbolic links that lead round in a circle, met by a folder search.
  kLinkLoop = 1921,
  // The run time's own numbers.
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotAssigned = 102,
  kFileNotOpen = 103,
  kFileNotOpenForInput = 104,
  kFileNotOpenForOutput = 105,
  kOutOfMemory = 203,  // the run time's heap overflow
};

// The DOS error number that stands for a POSIX errno value.
int DosErrorFromErrno(int err);

// A short English name of a DOS or run-time error number ("file not found").
std::string DosErrorName(int code);

// An error number as the user is shown it: with its reason beside it,
// "3 (path not found)"; a number without a known name stands alone.
std::string DosErrorNumber(int code);

}  // namespace platform
