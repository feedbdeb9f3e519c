// Compile-time proof that every record a host reads or writes has the layout
// real hosts use, on x86-64 and on i386 alike. Nothing here runs.
#include <cstddef>

#include "platform/vst/aeffectx.h"

namespace {

constexpr bool k64 = sizeof(void*) == 8;
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "only 32- and 64-bit targets are supported");

constexpr std::size_t W(std::size_t at64, std::size_t at32) { return k64 ? at64 : at32; }

static_assert(sizeof(AEffect) == W(192, 144));
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == W(8, 4));
static_assert(offsetof(AEffect, process) == W(16, 8));
static_assert(offsetof(AEffect, setParameter) == W(24, 12));
static_assert(offsetof(AEffect, getParameter) == W(32, 16));
static_assert(offsetof(AEffect, numPrograms) == W(40, 20));
static_assert(offsetof(AEffect, numParams) == W(44, 24));
static_assert(offsetof(AEffect, numInputs) == W(48, 28));
static_assert(offsetof(AEffect, numOutputs) == W(52, 32));
static_assert(offsetof(AEffect, flags) == W(56, 36));
static_assert(offsetof(AEffect, resvd1) == W(64, 40));
static_assert(offsetof(AEffect, resvd2) == W(72, 44));
static_assert(offsetof(AEffect, initialDelay) == W(80, 48));
static_assert(offsetof(AEffect, realQualities) == W(84, 52));
static_assert(offsetof(AEffect, offQualities) == W(88, 56));
static_assert(offsetof(AEffect, ioRatio) == W(92, 60));
static_assert(offsetof(AEffect, object) == W(96, 64));
static_assert(offsetof(AEffect, user) == W(104, 68));
static_assert(offsetof(AEffect, uniqueID) == W(112, 72));
static_assert(offsetof(AEffect, version) == W(116, 76));
static_assert(offsetof(AEffect, processReplacing) == W(120, 80));
static_assert(offsetof(AEffect, processDoubleReplacing) == W(128, 84));
static_assert(offsetof(AEffect, future) == W(136, 88));

static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, data) == 16);

static_assert(sizeof(VstEvents) == W(32, 16));
static_assert(offsetof(VstEvents, reserved) == W(8, 4));
static_assert(offsetof(VstEvents, events) == W(16, 8));

static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);

static_assert(sizeof(VstMidiSysexEvent) == W(48, 32));
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == W(24, 20));
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == W(32, 24));
static_assert(offsetof(VstMidiSysexEvent, resvd2) == W(40, 28));

static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(ERect, right) == 6);

static_assert(sizeof(VstKeyCode) == 8);
static_assert(offsetof(VstKeyCode, virt) == 4);
static_assert(offsetof(VstKeyCode, modifier) == 5);

static_assert(kEffectMagic == 0x56737450);

}  // namespace
