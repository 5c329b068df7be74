#include "dialsys/dial_run.h"

#include "common/config.h"
#include "common/console.h"
#include "dialsys/chat.h"
#include "dialsys/dial.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/exec.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/serial.h"

namespace dialsys {

using common::Cfg;
using common::ColorWrite;
using common::DiagnosticLine;
using common::NewLine;
using common::ShowError;
using common::kAtCursor;
using common::kBlack;
using common::kLightRed;
using common::kLineEnd;

namespace {

constexpr int kHangUpWaitMs = 2000;
// Where Debian keeps uucico and uuxqt, often not on a user's PATH.
constexpr const char* kSystemPrograms = "/usr/sbin/";

// The name a transfer program is shown by: the DOS name when the program in
// the current folder runs, else the host path that runs (the plain name when
// there is none).
std::string ShownName(std::string_view host_name, const std::string& path) {
  if (path.empty()) return std::string(host_name);
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

// Runs a transfer program and waits for it; true when it ended with exit
// code 0. A program that cannot be started is named in one error line with
// the host's reason; one that ends with a status other than 0 gets one line
// saying so, in the error colour (a failed login or conversation is seen
// nowhere else). The run goes on either way.
bool RunTransferProgram(std::string_view host_name, const std::string& path, std::string_view tail) {
  int code = platform::kFileNotFound;
  int status = 0;
  if (!path.empty()) code = platform::ExecProgram(path, tail, &status);
  std::string shown = ShownName(host_name, path);
  if (code != platform::kOk) {
    ShowError(shown + " could not be started: " + platform::ExecErrorText(code));
    return false;
  }
  if (status != 0) {
    DiagnosticLine diagnostic;
    std::string name = shown.substr(shown.rfind('/') + 1);
    ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, name + " ended with status " + std::to_string(status), kLineEnd);
  }
  return status == 0;
}

}  // namespace

std::string TransferProgramPath(std::string_view dos_name, std::string_view host_name) {
  if (platform::IsExecutableFile(dos_name)) return "./" + platform::ExistingHostPath(dos_name);
  std::string found = platform::FindOnPath(std::string(host_name));
  if (!found.empty()) return found;
  // The system's own program is named even when this user may not run it
  // (Debian keeps uucico in a folder of the group uucp): starting it then
  // says why, instead of a program not found.
  std::string system = kSystemPrograms + std::string(host_name);
  platform::FileInfo info;
  int code = platform::GetHostFileInfo(system, &info);
  return code == platform::kFileNotFound || code == platform::kPathNotFound ? "" : system;
}

bool DialOutRun(const DialSettings& s) {
  const int port = Cfg().PORT;
  std::string debug = DebugOption(s.debug_level);
  bool done = CallSystem(s.system, s.debug_level != 0);
  if (done) {
    platform::HideCursor();
    NewLine();
    std::string tail = "-s" + s.system + s.transfer_options + " " + debug;
    std::string uucico = TransferProgramPath("uucico.exe", "uucico");
    platform::Write("Calling " + ShownName("uucico", uucico) + " " + tail);
    NewLine();
    done = RunTransferProgram("uucico", uucico, tail);
    // Hang up whatever the transfer program did with the line.
    platform::Delay(kHangUpWaitMs);
    platform::PulseDtr(port);
    platform::SendText(port, "ATH0\r");
    platform::Delay(kHangUpWaitMs);
    if (s.run_uuxqt) {
      platform::HideCursor();
      if (!RunTransferProgram("uuxqt", TransferProgramPath("uuxqt.exe", "uuxqt"), "-s" + s.system)) done = false;
    }
  }
  platform::ShowCursor();
  return done;
}

}  // namespace dialsys
