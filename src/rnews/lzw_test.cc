#include "rnews/lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using rnews::DecompressLzw;

// A .Z stream of codes of one width, packed from the low bits up as
// compress packs them.
std::string Pack(unsigned flags, const std::vector<uint32_t>& codes, int bits) {
  std::string out = "\x1f\x9d";
  out += static_cast<char>(flags);
  uint64_t window = 0;
  int have = 0;
  for (uint32_t code : codes) {
    window |= static_cast<uint64_t>(code) << have;
    have += bits;
    while (have >= 8) {
      out += static_cast<char>(window & 0xff);
      window >>= 8;
      have -= 8;
    }
  }
  if (have > 0) out += static_cast<char>(window & 0xff);
  return out;
}

std::string ReadFixture(const std::string& name) {
  std::string path = std::string(RNEWS_FIXTURES) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  std::string text;
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

TEST(Lzw, DecodesTheFixtureMadeByCompress) {
  std::string out, error;
  ASSERT_TRUE(DecompressLzw(ReadFixture("batch.txt.Z"), &out, &error)) << error;
  EXPECT_EQ(out, ReadFixture("batch.txt"));
}

// Codes of a stream without block mode (no clear code): 256 is the first
// entry made, and a code may name the entry being made (the string before
// and its own first byte).
TEST(Lzw, DecodesEntriesAndTheCodeOfTheEntryBeingMade) {
  std::string out, error;
  ASSERT_TRUE(DecompressLzw(Pack(9, {'a', 'b', 256, 258}, 9), &out, &error)) << error;
  EXPECT_EQ(out, "ab" "ab" "aba");
  // In block mode 256 clears the table and the first entry is 257.
  ASSERT_TRUE(DecompressLzw(Pack(0x80 | 9, {'a', 'b', 257, 259}, 9), &out, &error)) << error;
  EXPECT_EQ(out, "ab" "ab" "aba");
}

TEST(Lzw, RefusesWhatIsNoCompressData) {
  struct Case {
    const char* what;
    std::string data;
    const char* reason;
  } cases[] = {
      {"gzip magic", std::string("\x1f\x8b\x08", 3), "not compress data"},
      {"magic alone", std::string("\x1f\x9d", 2), "not compress data"},
      {"8-bit codes", Pack(0x80 | 8, {'a'}, 9), "8-bit codes"},
      {"17-bit codes", Pack(0x80 | 17, {'a'}, 9), "17-bit codes"},
      {"reserved flags", Pack(0x80 | 0x20 | 12, {'a'}, 9), "unknown flags"},
      {"first code no byte", Pack(0x80 | 12, {300}, 9), "does not start with a byte"},
      {"code not yet defined", Pack(0x80 | 12, {'a', 'b', 300}, 9), "code 300 before it is defined"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    EXPECT_FALSE(DecompressLzw(c.data, &out, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Lzw, StopsAtTheOutputLimit) {
  std::string out, error;
  std::string data = Pack(9, {'a', 'b', 256, 258}, 9);
  EXPECT_FALSE(DecompressLzw(data, &out, &error, 5));
  EXPECT_NE(error.find("larger than 5 bytes"), std::string::npos) << error;
  EXPECT_TRUE(DecompressLzw(data, &out, &error, 7)) << error;
}

// Data compressed by the host's compress with the code widths it writes
// soundly (its -b 9 output cannot be read back by its own decoder either):
// the widths grow, and on data that does not compress well the table is
// cleared again and again.
TEST(Lzw, DecodesWhatCompressWritesAtEveryWidth) {
  std::string compress = "/usr/bin/compress";
  if (FILE* f = std::fopen(compress.c_str(), "r")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << "compress (Debian's ncompress) is not installed";
  }
  std::mt19937 random(27);
  std::string text, noise;
  for (int i = 0; i < 40000; ++i) text += "news batch line " + std::to_string(random() % 5000) + "\n";
  for (int i = 0; i < 300000; ++i) noise += static_cast<char>(random() & 0xff);
  for (const std::string* input : {&text, &noise}) {
    for (int bits = 10; bits <= 16; ++bits) {
      testsupport::RunOptions options;
      options.args = {"-c", "-f", "-b", std::to_string(bits)};
      options.input = *input;
      options.discard_stderr = true;
      testsupport::RunResult run = testsupport::RunProgram(compress, options);
      ASSERT_EQ(run.exit_code, 0);
      std::string out, error;
      ASSERT_TRUE(DecompressLzw(run.output, &out, &error)) << bits << ": " << error;
      EXPECT_TRUE(out == *input) << "-b " << bits << ": " << out.size() << " bytes, not " << input->size();
    }
  }
}

}  // namespace
