// The preamp made and driven as the VST module makes it: the same effect
// object inside the same wrapper, reached through the wrapper's record, with
// a host side of our own that answers the wrapper's requests from constants.
#pragma once

#include "platform/vst/aeffectx.h"

class TZandrel;

struct EmbeddedEffect {
    AEffect* record = nullptr;  // null when no instance could be made
    TZandrel* runtime = nullptr;
};

// [ui thread] A new instance, opened, at the given rate; nothing made (and
// no exception thrown) when it fails.
EmbeddedEffect CreateEmbeddedEffect(double sampleRate) noexcept;
// [ui thread] Closes the instance; the record is gone afterwards.
void DestroyEmbeddedEffect(EmbeddedEffect& effect) noexcept;

// The wrapper's dispatcher, or 0 without an instance.
VstIntPtr Dispatch(const EmbeddedEffect& effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) noexcept;
