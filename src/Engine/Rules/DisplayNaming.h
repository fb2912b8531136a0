#pragma once
#include <string>
#include <vector>

namespace DisplayNaming {
/// Same length and order; the k-th occurrence (k >= 2) of a name becomes "<name> (k)". One pass only:
/// a generated name may still equal a later display's own name.
std::vector<std::string> uniqueNames(const std::vector<std::string>& names);
} // namespace DisplayNaming
