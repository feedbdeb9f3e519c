// Writing a small file whole: to a temporary sibling first, then renamed, so
// the old file stays intact until the new one is complete.
#pragma once

#include <string>
#include <vector>

namespace render {

// Throws Failure; refuses to replace an existing file unless force.
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, bool force);

}  // namespace render
