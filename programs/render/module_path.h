// Where the default plug-in module is: beside the tool's own executable
// (the build tree), in PREFIX/lib/vst for a tool in PREFIX/bin, in ~/.vst
// (the per-user install), else where the build put it.
#pragma once

#include <string>

namespace render {

std::string DefaultModulePath();

// The name outputs carry when no preset names them: "brumhold" for brumhold.so.
std::string ModuleTag(const std::string& modulePath);

}  // namespace render
