// Loading a VST 2 module and running its instances: creation, start and
// stop, the precision of their process calls.
#pragma once

#include <memory>
#include <string>

#include "host/plugin_instance.h"
#include "host/vst_module.h"

namespace render {

// Throws Failure when the file is missing or is no VST 2 module.
std::unique_ptr<host::Module> LoadModule(const std::string& path);

// A new instance, opened, at the given rate and block size. Throws Failure
// when the entry point makes no valid instance or the plug-in has no audio.
std::unique_ptr<host::PluginInstance> CreateInstance(const host::Module& module, const std::string& path, double rate,
                                                     int blockSize);

// Resumes the instance and runs an empty block so the plug-in reports the
// latency of its settings; returns that latency in samples.
int StartProcessing(host::PluginInstance& plugin);
void StopProcessing(host::PluginInstance& plugin);

// Whether process calls go through the double-precision routine.
bool UsesDoubles(const host::PluginInstance& plugin);

}  // namespace render
