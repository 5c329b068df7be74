#include "rnews/batch_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rnews::BatchItem;
using rnews::BatchReader;
using rnews::ItemKind;
using rnews::Packing;

const std::string kOne = "Newsgroups: a\nMessage-ID: <1@x>\n\nbody\n";
const std::string kTwo = "Newsgroups: b\nMessage-ID: <2@x>\n\n";

std::string Framed(const std::string& article) {
  return "#! rnews " + std::to_string(article.size()) + "\n" + article;
}

// Every item of the input, in a form easy to compare: "A:<text>",
// "Z:<packing>:<text>" or "B:<offset>:<text>|<reason>".
std::vector<std::string> Items(const std::string& input) {
  BatchReader reader(input);
  BatchItem item;
  std::vector<std::string> items;
  while (reader.Next(&item)) {
    switch (item.kind) {
      case ItemKind::kArticle:
        items.push_back("A:" + std::string(item.text));
        EXPECT_EQ(item.framed.substr(item.framed.size() - item.text.size()), item.text);
        EXPECT_EQ(input.substr(item.offset, item.framed.size()), item.framed);
        break;
      case ItemKind::kCompressed:
        items.push_back(std::string("Z:") + (item.packing == Packing::kGzip ? "gzip" : "compress") + ":" +
                        std::string(item.text));
        break;
      case ItemKind::kBad:
        items.push_back("B:" + std::to_string(item.offset) + ":" + std::string(item.text) + "|" + item.reason);
        EXPECT_EQ(input.substr(item.offset), item.text);
        break;
    }
  }
  return items;
}

TEST(BatchReader, SplitsABatchByItsByteCounts) {
  // The count delimits exactly: an article may hold a "#! rnews" line of
  // its own, and need not end in a line end.
  std::string tricky = "Message-ID: <3@x>\n\n#! rnews 5\nno end";
  EXPECT_EQ(Items(Framed(kOne) + Framed(kTwo) + Framed(tricky)),
            (std::vector<std::string>{"A:" + kOne, "A:" + kTwo, "A:" + tricky}));
  // A count of 0 is an empty article (which the checks refuse).
  EXPECT_EQ(Items("#! rnews 0\n" + Framed(kOne)), (std::vector<std::string>{"A:", "A:" + kOne}));
  // CR LF after the count, as a batch that went through a DOS machine.
  EXPECT_EQ(Items("#! rnews " + std::to_string(kOne.size()) + "\r\n" + kOne), (std::vector<std::string>{"A:" + kOne}));
}

TEST(BatchReader, TakesASingleArticleAndNothing) {
  EXPECT_EQ(Items(kOne), (std::vector<std::string>{"A:" + kOne}));
  EXPECT_EQ(Items(""), (std::vector<std::string>{}));
  // Binary junk is an article here; the article checks refuse it.
  EXPECT_EQ(Items(std::string("\x7f\x45LF\0\1", 6)), (std::vector<std::string>{"A:" + std::string("\x7f\x45LF\0\1", 6)}));
}

TEST(BatchReader, HandsOnCompressedData) {
  std::string gz = std::string("\x1f\x8b\x08\x00", 4) + "rest";
  std::string z = std::string("\x1f\x9d\x90", 3) + "rest";
  EXPECT_EQ(Items(gz), (std::vector<std::string>{"Z:gzip:" + gz}));
  EXPECT_EQ(Items(z), (std::vector<std::string>{"Z:compress:" + z}));
  EXPECT_EQ(Items("#! cunbatch\n" + z), (std::vector<std::string>{"Z:compress:" + z}));
  EXPECT_EQ(Items("#! cunbatch\n" + gz), (std::vector<std::string>{"Z:gzip:" + gz}));
  EXPECT_EQ(Items("#! gunbatch\n" + gz), (std::vector<std::string>{"Z:gzip:" + gz}));
  // gunbatch data is always read as gzip: what is no gzip fails there.
  EXPECT_EQ(Items("#! gunbatch\nplain"), (std::vector<std::string>{"Z:gzip:plain"}));
}

// What goes wrong keeps the input from where it went wrong to its end, with
// the place and the reason.
TEST(BatchReader, KeepsTheRestFromWhereTheBatchWentWrong) {
  std::string one = Framed(kOne);
  struct Case {
    std::string input;
    std::vector<std::string> items;
  } cases[] = {
      {one + "#! rnews 500\n" + kTwo,
       {"A:" + kOne, "B:" + std::to_string(one.size()) + ":#! rnews 500\n" + kTwo + "|the byte count 500 at byte " +
                         std::to_string(one.size()) + " runs past the end of the batch (" +
                         std::to_string(kTwo.size()) + " bytes left)"}},
      {one + "#! rnews 12x\n" + kTwo,
       {"A:" + kOne, "B:" + std::to_string(one.size()) + ":#! rnews 12x\n" + kTwo + "|the byte count at byte " +
                         std::to_string(one.size()) + " is no number: \"#! rnews 12x\""}},
      {"#! rnews -3\n" + kOne, {"B:0:#! rnews -3\n" + kOne + "|the byte count at byte 0 is no number: \"#! rnews -3\""}},
      {"#! rnews 99999999999999999999\nx",
       {"B:0:#! rnews 99999999999999999999\nx|the byte count at byte 0 is no number: \"#! rnews 99999999999999999999\""}},
      {one + "\n" + one,
       {"A:" + kOne, "B:" + std::to_string(one.size()) + ":\n" + one + "|no \"#! rnews\" line at byte " +
                         std::to_string(one.size()) + " but \"\""}},
      {one + "#! rnews 3", {"A:" + kOne, "B:" + std::to_string(one.size()) + ":#! rnews 3|the batch ends in its \"#! rnews\" line at byte " +
                                            std::to_string(one.size())}},
      {"#! cunbatch\nplain text", {"B:0:#! cunbatch\nplain text|\"#! cunbatch\" is followed by neither compress nor gzip data"}},
      {"#! frobnicate\n" + kOne, {"B:0:#! frobnicate\n" + kOne + "|unknown kind of batch \"#! frobnicate\""}},
      {std::string("#!\x01\xff\n", 5), {std::string("B:0:#!\x01\xff\n", 9) + "|unknown kind of batch \"#!??\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.input), c.items) << c.input;
}

}  // namespace
