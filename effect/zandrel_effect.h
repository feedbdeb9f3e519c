// The guitar preamp: identity, parameters and sections over the runtime.
#pragma once

#include "runtime/zandrel.h"

class TZandrelEffect : public TZandrel {
public:
    TZandrelEffect();

    void Reset() override;
};
