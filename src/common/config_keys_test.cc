#include "common/config_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/config.h"

namespace common {

namespace {

using config::ConfigKey;
using config::ConfigKeys;

// What a new site's drello.cfg says for each key is what the programs read
// from it: every written line, read back by the reader, gives the written
// value, whatever the length of a path.
TEST(ConfigKeys, WhatIsWrittenReadsBackAsWritten) {
  const std::string long_path = "/srv/" + std::string(300, 'p') + "/a;b";
  std::vector<std::string> lines = config::NewConfigLines([&](const ConfigKey& key) {
    return long_path + "/" + key.name;
  });
  Config values = config::DefaultConfig();
  for (const std::string& line : lines) ApplyConfigLine(values, line);
  size_t written = 0;
  for (const ConfigKey& key : ConfigKeys()) {
    if (key.written == config::Written::kNo) continue;
    SCOPED_TRACE(key.name);
    ASSERT_LT(written, lines.size());
    const std::string& line = lines[written++];
    std::string value = line.substr(line.find(';') + 1);
    switch (key.rule) {
      case config::ReadRule::kPortDigit:
        EXPECT_TRUE(values.PORT_GIVEN);
        EXPECT_EQ(std::to_string(values.*key.number), value);
        break;
      case config::ReadRule::kUnread: break;
      default:
        ASSERT_NE(key.text, nullptr);
        EXPECT_EQ(values.*key.text, value);
    }
  }
  EXPECT_EQ(written, lines.size());
}

// A new site's drello.cfg: its seventeen lines in their order.
TEST(ConfigKeys, NewSiteLines) {
  std::vector<std::string> lines = config::NewConfigLines([](const ConfigKey& key) {
    return "<" + std::string(key.name) + ">";
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "sysname;", "logname;", "user;", "handle;", "spool;<SPOOL>", "logfile;<LOGFILE>",
                       "organization;", "smarthost;", "libdir;<LIBDIR>", "sigdir;<SIGDIR>", "news;<NEWS>",
                       "pubdir;<PUBDIR>", "oinit;AT L3 M1 S11=42 X4", "iinit;AT M1 S0=1", "port;0", "ename;vi",
                       "epath;<EPATH>"}));
}

// Each key once, in upper case, with a value of its rule's kind; each check
// has its own place, a message and an exit code of the start-up's range.
TEST(ConfigKeys, TableIsWhole) {
  std::set<std::string> names;
  std::set<int> orders;
  for (const ConfigKey& key : ConfigKeys()) {
    SCOPED_TRACE(key.name);
    EXPECT_TRUE(names.insert(key.name).second);
    for (const char* c = key.name; *c; ++c) EXPECT_TRUE(*c >= 'A' && *c <= 'Z');
    int values = (key.text != nullptr) + (key.flag != nullptr) + (key.letter != nullptr) + (key.number != nullptr);
    EXPECT_EQ(values, key.rule == config::ReadRule::kUnread ? 0 : 1);
    if (key.check_order == 0) continue;
    EXPECT_TRUE(orders.insert(key.check_order).second);
    EXPECT_NE(key.missing, nullptr);
    EXPECT_TRUE(key.exit_code == 0 || (key.exit_code >= kExitConfigFile && key.exit_code <= kExitNoPort));
  }
  EXPECT_EQ(names.size(), 25u);
  EXPECT_EQ(config::CheckedConfigKeys().size(), 12u);
  EXPECT_EQ(config::FindConfigKey("SPOOL")->rule, config::ReadRule::kPath);
  EXPECT_EQ(config::FindConfigKey("spool"), nullptr);  // the reader upper-cases first
}

}  // namespace

}  // namespace common
