#include <dlfcn.h>

#include "host/vst_module.h"

namespace host {

std::unique_ptr<Module> Module::Load(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module(handle));
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        if (void* symbol = module->Symbol(name)) {
            module->entry_ = reinterpret_cast<EntryProc>(symbol);
            break;
        }
    }
    if (!module->entry_) {
        error = path + " is not a VST 2 plug-in: it exports no VSTPluginMain, main or MAIN";
        return nullptr;
    }
    return module;
}

Module::~Module() { dlclose(handle_); }

void* Module::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace host
