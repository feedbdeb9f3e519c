// Loads a VST 3 module by path as a host does: the library, its entry call
// (ModuleEntry on Linux, InitDll on Windows), its factory; the exit call and
// the unload when it goes.
#pragma once

#include <memory>
#include <string>

#include "platform/vst3/base.h"

namespace host3 {

class Vst3Module {
public:
    // The module at path (the binary inside a bundle), or null with a reason.
    static std::unique_ptr<Vst3Module> Load(const std::string& path, std::string& error);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    vst3::IPluginFactory* Factory() const { return factory_; }
    // The named export, or null.
    void* Symbol(const char* name) const;

private:
    explicit Vst3Module(void* handle) : handle_(handle) {}
    void* handle_;
    vst3::IPluginFactory* factory_ = nullptr;
    bool entered_ = false;
};

// The binary of a bundle for this system and processor:
// bundle/Contents/x86_64-linux/NAME.so, .../x86_64-win/NAME.vst3 and so on.
std::string BundleBinary(const std::string& bundle, const std::string& name);

}  // namespace host3
