// The preamp made and driven as the VST module makes it: the same effect
// object inside the same wrapper, reached through the wrapper's record. The
// wrapper's requests to its host (edits from the panel, a changed latency, a
// new window size) come back to the VST 3 plug-in through PreampEvents.
#pragma once

#include <cstdint>

#include "platform/vst/aeffectx.h"

class TZandrel;
class TZandrelEffect;

// What the wrapper asks of its host, as the VST 3 plug-in answers it.
class PreampEvents {
public:
    virtual ~PreampEvents() = default;
    // [ui thread] The panel begins, changes or ends an edit of a parameter
    // (the new value is already the effect's).
    virtual void editBegin(std::int32_t index) = 0;
    virtual void editValue(std::int32_t index) = 0;
    virtual void editEnd(std::int32_t index) = 0;
    // [the thread that changed the setting] The latency differs from what
    // the record held.
    virtual void latencyChanged() = 0;
    // [ui thread] The editor's window wants this size (a new scale); true
    // when the host took it.
    virtual bool resizeWindow(std::int32_t width, std::int32_t height) = 0;
    // [any thread] The host's time record for the block being processed on
    // the calling thread; null on any other thread, or without one.
    virtual const VstTimeInfo* timeInfo() = 0;
};

struct PreampInstance {
    AEffect* record = nullptr;  // null when no instance could be made
    TZandrel* runtime = nullptr;
    TZandrelEffect* effect = nullptr;  // the same object, for its preset bar
};

// [ui thread] A new instance, opened at 44.1 kHz, telling events what its
// host hears (events may be null: nothing is reported); nothing made, and
// nothing thrown, when it fails.
PreampInstance CreatePreamp(PreampEvents* events) noexcept;
// [ui thread] Closes the instance; the record is gone afterwards.
void DestroyPreamp(PreampInstance& preamp) noexcept;

// The wrapper's dispatcher, or 0 without an instance.
VstIntPtr Dispatch(const PreampInstance& preamp, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) noexcept;
// [any thread] The latency the record reports, in samples.
std::int32_t PreampLatency(const PreampInstance& preamp) noexcept;
