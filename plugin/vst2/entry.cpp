// The module's exported entry points. Each call makes one independent
// instance: the preamp object and the wrapper the host talks to.
#include "plugin/session/preamp_session.h"

// Windows modules export what plugin/vst2/brumhold.def lists; ELF modules what
// plugin/vst2/exports.map leaves global.
#ifdef _WIN32
#define BRUMHOLD_EXPORT extern "C"
#else
#define BRUMHOLD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BRUMHOLD_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    return CreatePreampRecord(audioMaster);
}

// The same function exported a second time, under the name older hosts look
// for (on Windows the module-definition file makes this alias).
#ifndef _WIN32
BRUMHOLD_EXPORT AEffect* VSTCALLBACK VSTPluginMainAlias(audioMasterCallback audioMaster)
    __asm__("main") __attribute__((alias("VSTPluginMain")));
#endif

BRUMHOLD_EXPORT AEffect* VSTCALLBACK MAIN(audioMasterCallback audioMaster) {
    return CreatePreampRecord(audioMaster);
}
