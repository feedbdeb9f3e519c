// Runtime layer holding the link back to the wrapper that owns the object.
#pragma once

#include "runtime/memory.h"

class CHostex;

class CZandrelHostex : public CZandrelMemory {
public:
    // Not owning; null until the entry point has created the wrapper.
    CHostex* wrapper = nullptr;

protected:
    CZandrelHostex() = default;
    ~CZandrelHostex() = default;
};
