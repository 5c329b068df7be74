/*
 * Checks Gunzip against streams that zlib makes while the tests run. Deflate builds each good
 * stream, and the tests decode it, join two, spoil copies of one or set a limit on the output. A
 * refusal must return false and also give the expected reason.
 */
#include "rnews/unpack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

using rnews::Gunzip;

// The text as gzip (or, with zlib_header, zlib) data, made by zlib.
std::string Deflate(const std::string& text, bool zlib_header = false) {
  z_stream z{};
  // Window bits of 15 give a zlib wrapper; adding 16 gives a gzip one.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, zlib_header ? 15 : 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // Room for the worst case, so the single deflate call with Z_FINISH can reach Z_STREAM_END.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Gunzip, DecodesGzipZlibAndMembersOneAfterTheOther) {
  std::mt19937 random(5);
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + random() % 26);
  std::string out, error;
  ASSERT_TRUE(Gunzip(Deflate(big), &out, &error)) << error;
  EXPECT_TRUE(out == big);
  ASSERT_TRUE(Gunzip(Deflate("zlib data\n", true), &out, &error)) << error;
  EXPECT_EQ(out, "zlib data\n");
  ASSERT_TRUE(Gunzip(Deflate("first\n") + Deflate("second\n"), &out, &error)) << error;
  EXPECT_EQ(out, "first\nsecond\n");
  ASSERT_TRUE(Gunzip(Deflate(""), &out, &error)) << error;
  EXPECT_EQ(out, "");
}

TEST(Gunzip, RefusesDataThatDoesNotDecompress) {
  std::string good = Deflate(std::string(5000, 'x') + "end\n");
  std::string damaged = good;
  // The trailer is a four-byte CRC, then a four-byte length, so size - 6 is the CRC's third byte.
  damaged[damaged.size() - 6] ^= 0x55;  // the check sum
  std::string bad_block = good;
  // The gzip header made here is 10 bytes, so this is the first deflate byte; its low bits select
  // the reserved block type 3.
  bad_block[10] = '\xff';
  struct Case {
    const char* what;
    std::string data;
    const char* reason;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2), "ends before its end"},
      {"without its trailer", good.substr(0, good.size() - 4), "ends before its end"},
      {"bad check sum", damaged, "damaged gzip data"},
      {"bad block", bad_block, "damaged gzip data"},
      {"junk after it", good + "junk", "other bytes after the gzip data"},
      {"no gzip at all", "plain text\n", "damaged gzip data"},
      {"nothing", "", "ends before its end"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    EXPECT_FALSE(Gunzip(c.data, &out, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Gunzip, StopsAtTheOutputLimit) {
  std::string out, error;
  // The repeated letter packs far below 70000 bytes, so only the decoded size can pass the limit.
  EXPECT_FALSE(Gunzip(Deflate(std::string(100000, 'z')), &out, &error, 70000));
  EXPECT_NE(error.find("larger than 70000 bytes"), std::string::npos) << error;
}

}  // namespace
