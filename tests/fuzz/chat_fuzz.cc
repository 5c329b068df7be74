// A chat script as dialsys plays it: the words are taken in expect and send
// pairs until the script is used up, and each send word's escapes are
// translated. Every pair takes something off the script, and a translated
// word is never longer than the word and its carriage return.
#include <cstdio>
#include <cstdlib>

#include "dialsys/chat.h"
#include "fakes/platform_fakes.h"
#include "fuzz_support.h"
#include "platform/serial.h"

using dialsys::ChatPair;
using dialsys::TakeChatPair;
using dialsys::TranslateChat;

namespace {

void Fail(const char* why, std::string_view word) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", why, static_cast<int>(word.size()), word.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  // The waits of "\d" and of each character sent take no time here; no
  // line is open, so nothing is sent.
  fakes::SpeedUpWaits(1 << 30);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  fuzz::Run([&] {
    while (!rest.empty()) {
      size_t had = rest.size();
      ChatPair pair = TakeChatPair(&rest);
      if (rest.size() >= had) Fail("a chat pair took nothing off the script", rest);
      // Only the last word of a script can be an expect word without a send.
      if (!pair.has_send && (!rest.empty() || pair.expect.find(' ') != std::string::npos))
        Fail("an expect word without a send before the end", pair.expect);
      for (const std::string* word : {&pair.expect, &pair.send}) {
        std::string sent = TranslateChat(-1, *word);
        if (sent.size() > word->size() + 1) Fail("a translated word grew", *word);
        bool plain = word->find('\\') == std::string::npos;
        if (plain && sent != *word + "\r") Fail("a word without escapes changed", *word);
        if (word->find("\\c") == std::string::npos && (sent.empty() || sent.back() != '\r'))
          Fail("no carriage return after a word without \\c", *word);
      }
    }
  });
  return 0;
}
