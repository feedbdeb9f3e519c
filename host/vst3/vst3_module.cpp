#include "host/vst3/vst3_module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host3 {

namespace {

#ifdef _WIN32
void* Open(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* Find(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void Close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string LastError() { return "error " + std::to_string(GetLastError()); }
using EntryProc = bool (*)();
constexpr const char* kEntry = "InitDll";
constexpr const char* kExit = "ExitDll";
#else
void* Open(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Find(void* handle, const char* name) { return dlsym(handle, name); }
void Close(void* handle) { dlclose(handle); }
std::string LastError() {
    const char* reason = dlerror();
    return reason ? reason : "unknown error";
}
using EntryProc = bool (*)(void*);
constexpr const char* kEntry = "ModuleEntry";
constexpr const char* kExit = "ModuleExit";
#endif
using ExitProc = bool (*)();

}  // namespace

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& path, std::string& error) {
    void* handle = Open(path);
    if (!handle) {
        error = "cannot load " + path + ": " + LastError();
        return nullptr;
    }
    std::unique_ptr<Vst3Module> module(new Vst3Module(handle));
    auto entry = reinterpret_cast<EntryProc>(module->Symbol(kEntry));
    auto factory = reinterpret_cast<vst3::GetPluginFactoryProc>(module->Symbol("GetPluginFactory"));
    if (!entry || !factory) {
        error = path + " lacks " + (entry ? "GetPluginFactory" : kEntry);
        return nullptr;
    }
#ifdef _WIN32
    module->entered_ = entry();
#else
    module->entered_ = entry(handle);
#endif
    if (!module->entered_) {
        error = std::string(kEntry) + " of " + path + " failed";
        return nullptr;
    }
    module->factory_ = factory();
    if (!module->factory_) {
        error = "GetPluginFactory of " + path + " gave no factory";
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    if (factory_) factory_->release();
    if (entered_)
        if (auto leave = reinterpret_cast<ExitProc>(Symbol(kExit))) leave();
    Close(handle_);
}

void* Vst3Module::Symbol(const char* name) const { return Find(handle_, name); }

std::string BundleBinary(const std::string& bundle, const std::string& name) {
#ifdef _WIN32
    const std::string system = "win", suffix = ".vst3";
#else
    const std::string system = "linux", suffix = ".so";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    const std::string cpu = "x86_64";
#elif defined(_WIN32)
    const std::string cpu = "x86";
#else
    const std::string cpu = "i386";
#endif
    return bundle + "/Contents/" + cpu + "-" + system + "/" + name + suffix;
}

}  // namespace host3
