#include "dialsys/dial_run.h"

#include "common/config.h"
#include "common/console.h"
#include "dialsys/chat.h"
#include "dialsys/dial.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/exec.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/serial.h"

namespace {

constexpr int kHangUpWaitMs = 2000;
// Where Debian keeps uucico and uuxqt, often not on a user's PATH.
constexpr const char* kSystemPrograms = "/usr/sbin/";

// Runs a transfer program and waits for it. Its exit code is not read; a
// program that cannot be started is named in one error line and the run
// goes on.
void RunTransferProgram(std::string_view dos_name, std::string_view host_name, std::string_view tail) {
  std::string path = TransferProgramPath(dos_name, host_name);
  int code = platform::kFileNotFound;
  if (!path.empty()) {
    int status = 0;
    code = platform::ExecProgram(path, tail, &status);
  }
  if (code != platform::kOk) {
    ShowError(std::string(path.empty() ? host_name : path) + " could not be started: " +
              platform::DosErrorName(code));
  }
}

}  // namespace

std::string TransferProgramPath(std::string_view dos_name, std::string_view host_name) {
  if (platform::IsExecutableFile(dos_name)) return "./" + platform::ExistingHostPath(dos_name);
  std::string found = platform::FindOnPath(std::string(host_name));
  if (found.empty() && platform::IsExecutableFile(kSystemPrograms + std::string(host_name))) {
    found = kSystemPrograms + std::string(host_name);
  }
  return found;
}

void DialOutRun(const DialSettings& s) {
  const int port = config::PORT;
  std::string debug = DebugOption(s.debug_level);
  if (CallSystem(s.system, s.debug_level != 0)) {
    platform::HideCursor();
    NewLine();
    std::string tail = "-s" + s.system + s.transfer_options + " " + debug;
    platform::Write("Calling uucico.exe " + tail);
    NewLine();
    RunTransferProgram("uucico.exe", "uucico", tail);
    // Hang up whatever the transfer program did with the line.
    LineDelay(kHangUpWaitMs);
    platform::PulseDtr(port);
    platform::SendText(port, "ATH0\r");
    LineDelay(kHangUpWaitMs);
    if (s.run_uuxqt) {
      platform::HideCursor();
      RunTransferProgram("uuxqt.exe", "uuxqt", "-s" + s.system);
    }
  }
  platform::ShowCursor();
}
