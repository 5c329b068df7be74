// Where a stored article lies: NEWS|group|number, with every "." of the
// group name made a directory separator (comp.sys.ibm 17 ->
// NEWS/comp/sys/ibm/17); the NEWS value is taken as it stands.
#pragma once

#include <cstdint>
#include <string>

#include "news/active.h"

std::string ArticlePath(const GroupEntry& group, uint32_t number);
