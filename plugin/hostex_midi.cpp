// MIDI services: reading the ring that processEvents fills, and sending MIDI
// and SysEx to the host. All run on the audio thread.
#include "plugin/chostex.h"
#include "plugin/hostex_services.h"

VstInt32 HostexReceiveMidi(CHostex* wrapper, VstInt32* deltaFrames, VstInt32* byte1, VstInt32* byte2,
                           VstInt32* byte3) {
    if (!wrapper) return 0;
    auto put = [](VstInt32* out, VstInt32 value) {
        if (out) *out = value;
    };
    if (wrapper->midiReadIndex == wrapper->midiWriteIndex) {
        put(deltaFrames, 0);
        put(byte1, 0);
        put(byte2, 0);
        put(byte3, 0);
        return 0;
    }
    const VstMidiEvent& event = wrapper->midiQueue[static_cast<std::size_t>(wrapper->midiReadIndex)];
    put(deltaFrames, event.deltaFrames);
    put(byte1, static_cast<unsigned char>(event.midiData[0]));
    put(byte2, static_cast<unsigned char>(event.midiData[1]));
    put(byte3, static_cast<unsigned char>(event.midiData[2]));
    if (++wrapper->midiReadIndex == kMidiQueueLength) wrapper->midiReadIndex = 0;
    return 1;
}

namespace {

// Hands one event to the host at once, in a one-entry list on the stack.
VstInt32 SendOne(CHostex* wrapper, VstEvent* event) {
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = event;
    return wrapper->sendVstEventsToHost(&list) ? 1 : 0;
}

}  // namespace

VstInt32 HostexSendMidi(CHostex* wrapper, VstInt32 deltaFrames, int byte1, int byte2, int byte3) {
    if (!wrapper) return 0;
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(byte1);
    event.midiData[1] = static_cast<char>(byte2);
    event.midiData[2] = static_cast<char>(byte3);
    return SendOne(wrapper, reinterpret_cast<VstEvent*>(&event));
}

VstInt32 HostexSendSysEx(CHostex* wrapper, VstInt32 deltaFrames, const void* data, VstInt32 byteCount) {
    if (!wrapper) return 0;
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = sizeof(VstMidiSysexEvent);
    event.deltaFrames = deltaFrames;
    event.dumpBytes = byteCount;
    event.sysexDump = static_cast<char*>(const_cast<void*>(data));
    return SendOne(wrapper, reinterpret_cast<VstEvent*>(&event));
}
