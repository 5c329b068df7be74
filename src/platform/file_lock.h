// Exclusive locks between programs that change the same control files.
//
// Several users may post at the same time. A change that reads a control
// file and writes it back (the sequence file, the active file) holds the
// lock of that file for the whole read and write, so that two runs never
// read the same old content. The lock lies on a separate lock file beside
// the control file (the control file itself is replaced by a rename, which
// would leave a lock on the old file behind); the lock file is created when
// missing and never removed. A lock is let go when it is unlocked or when
// the program ends in any way.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct FileLock {
  int handle = -1;
};

// The lock file that guards a control file: its path with ".lock" added.
std::string LockPathFor(std::string_view path);

// How long LockExclusive waits for a lock another program holds.
constexpr int kLockWaitSeconds = 60;


// Waits until this program holds the lock of the control file path; when
// it has to wait, the screen output written so far is shown first. The
// lock file is opened only when it is a regular file (never through a
// symbolic link, never a FIFO or a folder); one that is missing is created
// with the permissions of the control file, readable by every user (a
// lock needs read access only), so that a lock file the first user made
// stays usable for all the others. The wait is limited to
// kLockWaitSeconds, and a signal ends it: at once, or when signals are held
// (the filing of an article) by giving up the wait, the signal kept for
// later; both give up with 33, lock violation. The result is
// 0, or the DOS error number that says why the lock was not taken; without
// the lock nothing it guards may be changed.
int LockExclusive(std::string_view path, FileLock* lock);

// Lets the lock go (nothing when it is not held).
void Unlock(FileLock* lock);

}  // namespace platform
