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
    return WithEntry(std::unique_ptr<Module>(new Module(handle)), path, error);
}

Module::~Module() { dlclose(handle_); }

void* Module::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace host
