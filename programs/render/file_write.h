// Writing files safely: every output is written under a hidden temporary
// name in its own folder and renamed into place when complete, so an old
// file stays intact until the new one is whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace render {

// The hidden name target is written under first: in target's folder, unique
// in this process and among running ones, and short whatever target's own
// name is (".brumhold-render-PID-N.part").
std::filesystem::path TemporarySibling(const std::filesystem::path& target);

// A small file written whole. Throws Failure; refuses to replace an existing
// file unless force.
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, bool force);

}  // namespace render
