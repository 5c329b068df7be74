// A test's configuration: one value of the run's configuration set as the
// test's site needs it, the others as they stand.
#pragma once

#include <utility>

#include "common/config_keys.h"

template <typename T, typename V>
void SetConfig(T common::Config::*member, V&& value) {
  common::Config values = common::Cfg();
  values.*member = std::forward<V>(value);
  common::UseConfig(std::move(values));
}
