#include "host/vst_module.h"

namespace host {

std::unique_ptr<Module> Module::WithEntry(std::unique_ptr<Module> module, const std::string& path,
                                          std::string& error) {
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        if (void* symbol = module->Symbol(name)) {
            module->entry_ = reinterpret_cast<EntryProc>(symbol);
            return module;
        }
    }
    error = path + " is not a VST 2 plug-in: it exports no VSTPluginMain, main or MAIN";
    return nullptr;
}

}  // namespace host
