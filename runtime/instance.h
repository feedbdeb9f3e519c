// Joins a runtime object and a new wrapper into one instance for a host.
#pragma once

#include "platform/vst/aeffect.h"

class TZandrel;

// Takes ownership of effect; returns the instance's record, or null (the
// effect then deleted) when the host makes no instance.
AEffect* CreateEffectInstance(TZandrel* effect, audioMasterCallback audioMaster);
