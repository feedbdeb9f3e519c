// What the preamp asks of the format that holds it: the editor's edits, a
// changed latency or program, a window size, the host's time. Each format
// answers these for its host; what a format does not answer is refused.
#pragma once

#include <cstdint>

#include "platform/vst/aeffectx.h"
#include "plugin/session/block_time.h"

class PreampEvents {
public:
    virtual ~PreampEvents() = default;
    // [ui thread] The editor begins, changes or ends an edit of a parameter
    // (the new value is already the effect's). True when the host heard it.
    virtual bool editBegin(std::int32_t index) = 0;
    virtual bool editValue(std::int32_t index) = 0;
    virtual bool editEnd(std::int32_t index) = 0;
    // [the thread that changed the setting] The latency differs from what
    // the record held.
    virtual void latencyChanged() {}
    // [any thread] The parameters' values or texts changed as a whole (a
    // program chosen in the editor).
    virtual bool displayChanged() { return false; }
    // [ui thread] The editor's window wants this size (a new scale); true
    // when the host took it.
    virtual bool resizeWindow(std::int32_t, std::int32_t) { return false; }
    // [any thread] The host's time record for the block being processed on
    // the calling thread; null on any other thread, or without one.
    virtual const VstTimeInfo* timeInfo() { return BlockTime::Current(); }
};
