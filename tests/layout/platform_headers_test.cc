// The platform layer is the only code that talks to POSIX, and its public
// headers show none of it: no POSIX header included, no POSIX type or open
// flag named. Its private headers (posix_*.h) are included by its own units
// only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file's text without its // comments, which may name what they like.
std::string CodeOf(const fs::path& file) {
  std::ifstream in(file);
  std::string code;
  for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
  return code;
}

// What in the code of a public platform header shows POSIX, one entry each.
std::vector<std::string> PosixShown(const std::string& code) {
  static const std::regex posix(
      "#\\s*include\\s*<(unistd|fcntl|dirent|termios|signal|pthread|poll|pwd|grp)\\.h>"
      "|#\\s*include\\s*<sys/[a-z_]+\\.h>"
      "|\\b(DIR|dirent|pid_t|mode_t|uid_t|gid_t|ssize_t|off_t|termios|speed_t|sigset_t|O_[A-Z]+)\\b");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), posix); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

TEST(PlatformHeaders, ShowNoPosixTypes) {
  const fs::path platform = DRELLO_SOURCE_DIR "/src/platform";
  int headers = 0;
  for (const auto& entry : fs::directory_iterator(platform)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".h" || name.starts_with("posix_")) continue;
    ++headers;
    EXPECT_EQ(PosixShown(CodeOf(entry.path())), std::vector<std::string>()) << name;
  }
  EXPECT_GT(headers, 10) << "the platform folder was not found";
}

TEST(PlatformHeaders, PrivateHeadersStayInThePlatform) {
  const std::regex private_include("#\\s*include\\s*\"platform/posix_[a-z_]+\\.h\"");
  for (const auto& entry : fs::recursive_directory_iterator(DRELLO_SOURCE_DIR "/src")) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() == "platform") continue;
    EXPECT_FALSE(std::regex_search(CodeOf(entry.path()), private_include)) << entry.path();
  }
}

TEST(PlatformHeaders, TheCheckFindsWhatItLooksFor) {
  EXPECT_EQ(PosixShown("#include <dirent.h>\nDIR* d;\nint f(int flags = O_RDONLY);\n#include <sys/types.h>\n"),
            (std::vector<std::string>{"#include <dirent.h>", "DIR", "O_RDONLY", "#include <sys/types.h>"}));
  EXPECT_EQ(PosixShown("struct SearchFolder;\nint OpenMode;\nstd::string DIRECTORY;\n"), std::vector<std::string>());
}

}  // namespace
