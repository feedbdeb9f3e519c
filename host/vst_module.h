// Loads a VST 2.4 plug-in library by path and finds its entry point.
#pragma once

#include <memory>
#include <string>

#include "platform/vst/aeffect.h"

namespace host {

using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

class Module {
public:
    // The library at path, or null with a reason in error.
    static std::unique_ptr<Module> Load(const std::string& path, std::string& error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The named export, or null.
    void* Symbol(const char* name) const;
    // VSTPluginMain, else main, else MAIN.
    EntryProc Entry() const { return entry_; }

private:
    explicit Module(void* handle) : handle_(handle) {}
    // The loaded module with its entry point found, or null with a reason.
    static std::unique_ptr<Module> WithEntry(std::unique_ptr<Module> module, const std::string& path,
                                             std::string& error);
    void* handle_;
    EntryProc entry_ = nullptr;
};

}  // namespace host
