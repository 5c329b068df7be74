// The configuration file drello.cfg and the program start-up.
//
// The values are read once at start-up and are read-only afterwards; every
// other unit reads them by their key names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace config {

inline std::string SYSNAME, LOGNAME, USER, HANDLE, ORGANIZATION;
inline std::string SPOOL, LIBDIR, SIGDIR, NEWS, LOGFILE;
inline std::string SMARTHOST, NEWSFROM, MAILFROM, ATTRIBUTION, FIRSTLINE;
inline bool AUTOSIG = true;
inline char RAMDISK = ' ', SERVERALIAS = ' ';
inline int16_t PORT = 0;
inline bool PortGiven = false;
inline int16_t TIMEOUT = 30;
inline std::string OINIT, IINIT, ENAME, EPATH;

// The path of the configuration file that was used.
inline std::string ConfigPath;

}  // namespace config

// The exit codes of a start-up that cannot go on.
constexpr int kExitConfigFile = 14;  // no drello.cfg, or it cannot be read; no user or handle; an editor name without its path or the reverse
constexpr int kExitNoSysname = 15;
constexpr int kExitNoLogname = 16;
constexpr int kExitNoSpool = 17;
constexpr int kExitNoLibdir = 18;
constexpr int kExitNoSigdir = 19;
constexpr int kExitNoNews = 20;
constexpr int kExitNoLogfile = 21;
constexpr int kExitNoPort = 22;

// The configuration unit's start-up step: returns with every value set and
// checked (the checks of the key table, common/config_keys.h), or ends the
// program with one of the exit codes above.
void LoadConfiguration();

// Reads one configuration line into the values (the read rules by key).
void ApplyConfigLine(std::string_view line);

// The suite's banner with the program's name.
void ShowBanner(std::string_view program_name);

// The product line of the banner and of the articles' software header.
constexpr const char* kProductName = "DRELLO 1.1 Release 5";
