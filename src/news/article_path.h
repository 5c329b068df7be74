// Where a stored article lies: NEWS|group|number, with every "." of the
// result made a directory separator (comp.sys.ibm 17 -> NEWS/comp/sys/ibm/17).
#pragma once

#include <cstdint>
#include <string>

#include "news/active.h"

std::string ArticlePath(const GroupEntry& group, uint32_t number);
