// The module's exported entry points. Each call makes one independent
// instance: the preamp object and the wrapper the host talks to.
#include "effect/zandrel_effect.h"
#include "runtime/instance.h"

#define BRUMHOLD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

AEffect* CreatePreamp(audioMasterCallback audioMaster) {
    try {
        return CreateEffectInstance(new TZandrelEffect(), audioMaster);
    } catch (...) {
        return nullptr;  // nothing may unwind into the host
    }
}

}  // namespace

BRUMHOLD_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    return CreatePreamp(audioMaster);
}

// The same function exported a second time, under the name older hosts look for.
BRUMHOLD_EXPORT AEffect* VSTCALLBACK VSTPluginMainAlias(audioMasterCallback audioMaster)
    __asm__("main") __attribute__((alias("VSTPluginMain")));

BRUMHOLD_EXPORT AEffect* VSTCALLBACK MAIN(audioMasterCallback audioMaster) {
    return CreatePreamp(audioMaster);
}
