#include "dialsys/dial.h"

#include "common/config.h"
#include "common/console.h"
#include "common/paths.h"
#include "common/text.h"
#include "dialsys/chat.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/terminal.h"

namespace dialsys {

using common::Cfg;
using common::ClearScreen;
using common::ColorWrite;
using common::Cut;
using common::FileExists;
using common::IntToText;
using common::LowerCase;
using common::NewLine;
using common::ShowError;
using common::SystemsEntry;
using common::SystemsFile;
using common::SystemsFilePath;
using common::TextToLong;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kLightGreen;
using common::kLineEnd;
using common::kWhite;

namespace {

constexpr size_t kDeviceCapacity = 30;
constexpr int kSettleMs = 2000;
constexpr int kCarriageReturnRounds = 10;
constexpr std::string_view kHiddenWord = "********";

void Write(std::string_view text) { platform::Write(text); }

// The most a modem's answer is shown: a modem that keeps talking (a line
// with noise, a modem in a loop) must not hold the dialler for ever.
constexpr size_t kEchoCharacters = 2048;
constexpr int kEchoMs = 5000;
constexpr unsigned char kEscape = 27;

// Shows what the modem answered, without reading anything into it: what
// has arrived, at most kEchoCharacters and for at most kEchoMs; Esc ends it.
void ModemEcho(int port) {
  platform::TextColor(kLightGreen);
  const long long end = platform::MonotonicMs() + kEchoMs;
  std::string shown;
  for (size_t count = 0; count < kEchoCharacters && platform::CharWaiting(port); ++count) {
    if (platform::MonotonicMs() >= end) break;
    if (platform::KeyPressed() && platform::ReadKey() == kEscape) break;
    shown += platform::ReceiveChar(port);
    // Shown a line's worth at a time: a character at a time would cost a
    // screen write for each.
    if (shown.size() >= 64) {
      Write(shown);
      shown.clear();
    }
  }
  Write(shown);
  platform::TextColor(kWhite);
  NewLine();
}

// Carriage returns until something printable comes back, at most ten.
void CarriageReturnSequence(int port) {
  Write("<CR> Sequence: ");
  char last = 0;
  for (int count = 1;; ++count) {
    Write(IntToText(count));
    platform::SendText(port, "\r");
    platform::Delay(kSettleMs);
    if (platform::CharWaiting(port)) last = platform::ReceiveChar(port);
    if ((last >= 0x20 && last <= 0x7E) || count == kCarriageReturnRounds) break;
  }
  NewLine();
}

void SendInit(int port, std::string_view text, bool carriage_return, bool verbose) {
  if (verbose) Write("Sending Init: \"" + std::string(text) + "\"...");
  platform::SendText(port, text);
  if (carriage_return) platform::SendText(port, "\r");
  platform::Delay(kSettleMs);
  if (verbose) ModemEcho(port);
}

}  // namespace

bool AsksForPassword(std::string_view expect) {
  constexpr std::string_view kPrompt = "ssword:";
  return expect.size() >= kPrompt.size() && LowerCase(expect.substr(expect.size() - kPrompt.size())) == kPrompt;
}

bool LineSpeed(std::string_view field, int32_t* speed) {
  return TextToLong(field, speed) && platform::SerialSpeedSupported(*speed);
}

bool OpenLine(int port) {
  platform::PortInitResult r = platform::PortInit(port);
  if (r.kind == platform::PortInitResult::kReady) return true;
  if (r.kind == platform::PortInitResult::kNoDevice) {
    ClearScreen();
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "No Port Init on port " + IntToText(port), kLineEnd);
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, r.detail, kLineEnd);
    platform::Halt(platform::kExitNotDone);
  }
  if (r.kind == platform::PortInitResult::kLocked) {
    ShowError("The line is in use by another program: lock " + r.detail);
  } else {
    ShowError("The line cannot be locked: " + r.detail);
  }
  return false;
}

void ResetModem(int port, int32_t speed, std::string_view device, bool verbose) {
  if (verbose) {
    Write("resetting modem...");
    NewLine();
  }
  OpenLine(port);  // the line is open already: only the driver check is left
  platform::Delay(kSettleMs);
  platform::SetLine(port, speed, 'N', 1, 8);
  if (UpperCase(Cut(device, kDeviceCapacity)) == "DIRECT") {
    std::string init = Cfg().OINIT;
    size_t mark = init.find("\\^");
    bool carriage_return = mark == std::string::npos;
    if (!carriage_return) init.erase(mark, 2);
    if (init.empty()) return;
    SendInit(port, init, carriage_return, verbose);
    return;
  }
  if (verbose) {
    platform::TextColor(kWhite);
    Write("Sending ATZ...");
  }
  platform::SendText(port, "AT Z\r");
  platform::Delay(kSettleMs);
  if (verbose) ModemEcho(port);
  if (Cfg().OINIT.empty()) return;
  SendInit(port, Cfg().OINIT, /*carriage_return=*/true, verbose);
}

bool DialSystem(const SystemsEntry& entry, bool verbose) {
  const int port = Cfg().PORT;
  int32_t speed = 0;
  if (!LineSpeed(entry.speed, &speed)) {
    ShowError("bad baud descriptor: " + entry.speed);
    return false;
  }
  if (!OpenLine(port)) return false;
  platform::PulseDtr(port);
  ResetModem(port, speed, entry.device, verbose);
  platform::PurgeInput(port);
  platform::PurgeOutput(port);
  // Keys typed during the reset would act on a later wait (an Esc cancelling
  // the chat): they are dropped. Only a terminal's keys are: piped keys are
  // the caller's script.
  if (platform::InKeyMode()) {
    while (platform::KeyPressed()) platform::ReadKey();
  }
  Write("Press [ESC] to interrupt dialing at any time...");
  NewLine();
  NewLine();
  if (UpperCase(entry.device) == "HAYES") {
    Write("Dialing: " + entry.name + " (" + entry.dial + ") ... ");
    platform::SendText(port, entry.dial + "\r");
    if (!ExpectText(port, "CONNECT", verbose)) {
      Write("no CONNECT received");
      NewLine();
      platform::PulseDtr(port);
      return false;
    }
  }
  Write("Connect! Line Settle...");
  platform::Delay(kSettleMs);
  platform::PurgeInput(port);
  NewLine();
  std::string_view script = entry.chat;
  while (!script.empty()) {
    ChatPair pair = TakeChatPair(&script);
    const bool secret = AsksForPassword(pair.expect);
    if (!ExpectText(port, TranslateChat(port, pair.expect + "\\c"), verbose)) {
      ShowError("didn't get \"" + pair.expect + "\"");
      platform::PulseDtr(port);
      return false;
    }
    if (!pair.has_send) continue;  // a last expect word: nothing to send
    if (pair.send == "<CR>") {
      CarriageReturnSequence(port);
      continue;
    }
    if (verbose) {
      // A password is never shown; what goes on the line is the same.
      NewLine();
      Write("Sending: \"" + (secret ? std::string(kHiddenWord) : pair.send) + "\"");
      NewLine();
    }
    platform::SendText(port, TranslateChat(port, pair.send));
  }
  return true;
}

bool CallSystem(std::string_view name_in, bool verbose) {
  // Key mode from the start of the call (in the foreground only), so that
  // a key typed while the modem is reset is neither echoed nor kept.
  platform::EnterKeyMode();
  NewLine();
  std::string name = LowerCase(name_in);
  SystemsFile systems(SystemsFilePath("L.sys"));
  if (!FileExists(systems.path())) {
    ShowError("No L.sys file in \"" + systems.path() + "\"");
    return false;
  }
  if (!systems.Open()) return false;
  Write("Pollsys: ");
  SystemsEntry entry;
  bool found = false;
  while (systems.Next(&entry)) {
    if (entry.name == name) {
      found = true;
      break;
    }
  }
  if (!systems.Close()) return false;
  if (!found) {
    ShowError("No L.sys entry for \"" + name + "\"");
    return false;
  }
  Write("Calling " + name);
  NewLine();
  return DialSystem(entry, verbose);
}

}  // namespace dialsys
