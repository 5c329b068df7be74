/*
 * Folds host errno values into the DOS numbers the platform code returns, and turns such numbers
 * into text. The folding loses detail: several errno values share one number, so the cause can't
 * be read back from the result. The text side also covers the run time's own numbers, which no
 * errno leads to; both text functions use one table and differ in what they do with a number it
 * lacks.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case ENAMETOOLONG: return kPathTooLong;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    // EEXIST ends up as 5 here, not as kFileExists, so a caller that must tell an existing file
    // apart has to look at errno first.
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
    case EXDEV: return kAccessDenied;
    case EROFS: return kWriteProtected;
    case EBADF: return kInvalidHandle;
    case ENOMEM:
    // ExecFailure handles E2BIG itself, as kInvalidEnvironment, before it falls back on this
    // function.
    case E2BIG: return kNotEnoughMemory;
    case ENOEXEC: return kInvalidFormat;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EIO: return kGeneralFailure;
    // An unlisted errno still gives a failure, never kOk.
    default: return kGeneralFailure;
  }
}

namespace {

// The name of a number the programs know, else nullptr.
const char* KnownName(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid file handle";
    case kNotEnoughMemory: return "not enough memory";
    case kInvalidEnvironment: return "invalid environment";
    case kInvalidFormat: return "invalid format";
    case kInvalidDrive: return "invalid drive";
    case kNoMoreFiles: return "no more files";
    case kWriteProtected: return "disk write-protected";
    case kGeneralFailure: return "general failure";
    case kLockViolation: return "lock violation";
    case kDiskFull: return "disk full";
    case kPathTooLong: return "path too long";
    case kNotAFolder: return "not a folder";
    case kLinkLoop: return "link loop";
    case kFileExists: return "file exists";
    case kDiskReadError: return "disk read error";
    case kDiskWriteError: return "disk write error";
    case kFileNotAssigned: return "file not assigned";
    case kFileNotOpen: return "file not open";
    case kFileNotOpenForInput: return "file not open for input";
    case kFileNotOpenForOutput: return "file not open for output";
    case kOutOfMemory: return "out of memory";
    default: return nullptr;
  }
}

}  // namespace

// Success has no name in the table, so 0 gives "error 0".
std::string DosErrorName(int code) {
  const char* name = KnownName(code);
  return name ? name : "error " + std::to_string(code);
}

std::string DosErrorNumber(int code) {
  const char* name = KnownName(code);
  std::string text = std::to_string(code);
  return name ? text + " (" + name + ")" : text;
}

}  // namespace platform
