// Directory search with DOS wildcards.
//
// A pattern such as "C:\SPOOL\uucp\foo\*.C" is split into its directory and
// its last component; the component's "*" and "?" match without regard to
// letter case, against the name and the extension separately, as DOS does
// ("*.C" finds a0042.c, not a0042.cx). A last component without wildcards
// is looked up by its exact name first, a single system call.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// DOS file attribute bits of a search.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
};

// The open folder of a search with wildcards; private to the search.
struct SearchFolder;

struct SearchRec {
  std::string name;
  int64_t size = 0;
  uint8_t attr = 0;
  uint16_t time = 0;   // DOS packed time: hour << 11 | minute << 5 | second / 2
  uint16_t date = 0;   // DOS packed date: (year - 1980) << 9 | month << 5 | day
  // Private to the search.
  SearchFolder* dir = nullptr;
  std::string host_dir;
  std::string pattern;
  uint8_t wanted = 0;
  bool with_info = true;

  SearchRec() = default;
  SearchRec(const SearchRec&) = delete;
  SearchRec& operator=(const SearchRec&) = delete;
  ~SearchRec();
};

// Starts a search; 0 and the first match in *rec, or 18 (no more files),
// 3 (path not found: the folder is not there). Any other code is a folder
// that could not be searched (too many open files, access denied, 267 a
// file where the folder belongs, 1921 a link loop), which is never the
// same as an empty folder. Directories are found only when attributes include
// kAttrDirectory. With with_info false, size, date and time are not read,
// which saves a system call per entry when only names are counted.
int FindFirst(std::string_view pattern_path, uint8_t attributes, SearchRec* rec, bool with_info = true);
// The next match; 0, or 18 at the end (the search is then closed), or the
// error that stopped the folder's reading.
int FindNext(SearchRec* rec);
// Ends a search early.
void FindClose(SearchRec* rec);

// True when the file name matches the DOS pattern (see above).
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// DOS packed date and time of a moment, in local time.
void PackDateTime(time_t t, uint16_t* date, uint16_t* time);

}  // namespace platform
