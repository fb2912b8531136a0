#pragma once
#include <string>
#include <vector>

#include "Base/PlistValue.h"
#include "Settings/BarFolder.h"

/// The stored form of the folder lists and their list edits.
namespace FolderRules {

/// The user's Downloads folder, as the platform's table of places names it now.
std::string downloadsPath();

/// Records with a non-empty "path" not seen before, in order; a value that is not a list of
/// dictionaries reads as empty.
std::vector<BarFolder> decode(const Platform::PlistValue& stored);
Platform::PlistValue encode(const std::vector<BarFolder>& list);

std::vector<BarFolder> added(std::vector<BarFolder> list, const BarFolder& folder);
std::vector<BarFolder> removed(std::vector<BarFolder> list, const std::string& path);
std::vector<BarFolder> moved(std::vector<BarFolder> list, const std::string& path, int offset);

} // namespace FolderRules
