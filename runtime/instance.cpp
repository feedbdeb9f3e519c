#include "runtime/instance.h"

#include "plugin/chostex.h"
#include "plugin/hostex_services.h"
#include "runtime/runtime_callbacks.h"
#include "runtime/zandrel.h"

AEffect* CreateEffectInstance(TZandrel* effect, audioMasterCallback audioMaster) {
    if (!effect) return nullptr;
    THostexCallbacks callbacks = RuntimeCallbacks();
    CHostex* wrapper =
        HostexCreate(effect, &callbacks, audioMaster, 1, static_cast<VstInt32>(effect->sliders.size()));
    effect->wrapper = wrapper;
    if (!wrapper) {
        // No wrapper owns the effect, so it goes now.
        delete effect;
        return nullptr;
    }
    return HostexGetAEffect(wrapper);
}
