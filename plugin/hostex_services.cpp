// Host services over the wrapper's base: the record, rate, sizes and time.
#include <atomic>

#include "plugin/chostex.h"
#include "plugin/hostex_services.h"

// Passes calls made with a wrapper pointer on to the wrapper's base, testing the pointer for null
// first. Most setters return 1 once the call has been passed on, which says nothing about what the
// host did with it. The time queries share TimeRecord, which asks the host anew on each call, so
// two queries in a row may describe different moments. The two latency functions write the
// record's initialDelay atomically themselves, and only HostexChangeInitialDelay goes on to notify
// the host.
AEffect* HostexGetAEffect(CHostex* wrapper) { return wrapper ? wrapper->getAeffect() : nullptr; }

TZandrel* HostexGetClient(CHostex* wrapper) { return wrapper ? wrapper->client : nullptr; }

VstInt32 HostexSetNumInputs(CHostex* wrapper, VstInt32 count) {
    if (!wrapper) return 0;
    wrapper->setNumInputs(count);
    return 1;
}

VstInt32 HostexSetNumOutputs(CHostex* wrapper, VstInt32 count) {
    if (!wrapper) return 0;
    wrapper->setNumOutputs(count);
    return 1;
}

VstInt32 HostexSetUniqueID(CHostex* wrapper, VstInt32 id) {
    if (!wrapper) return 0;
    wrapper->setUniqueID(id);
    return 1;
}

VstInt32 HostexProgramsAreChunks(CHostex* wrapper, bool state) {
    if (!wrapper) return 0;
    wrapper->programsAreChunks(state);
    return 1;
}

VstInt32 HostexSetSynth(CHostex* wrapper, bool state) {
    if (!wrapper) return 0;
    wrapper->isSynth(state);
    return 1;
}

VstInt32 HostexGetNumInputs(CHostex* wrapper) { return wrapper ? wrapper->getAeffect()->numInputs : 0; }

VstInt32 HostexGetNumOutputs(CHostex* wrapper) { return wrapper ? wrapper->getAeffect()->numOutputs : 0; }

float HostexGetSampleRate(CHostex* wrapper) { return wrapper ? wrapper->getSampleRate() : 0.0f; }

VstInt32 HostexGetBlockSize(CHostex* wrapper) { return wrapper ? wrapper->getBlockSize() : 0; }

namespace {

// The host's time record for a filter, or null; it is read at once and never kept.
const VstTimeInfo* TimeRecord(CHostex* wrapper, VstInt32 filter) {
    return wrapper ? wrapper->getTimeInfo(filter) : nullptr;
}

}  // namespace

double HostexGetTempo(CHostex* wrapper) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstTempoValid);
    return time ? time->tempo : 0.0;
}

// All three values come from one record, so they belong to the same moment, which separate queries
// could not promise. Each output may be null when the caller has no use for it. The signature's
// integers are widened to double: 6/8 arrives as 6.0 and 8.0.
VstInt32 HostexGetTempoAndTimeSig(CHostex* wrapper, double* tempo, double* numerator, double* denominator) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstTempoValid | kVstTimeSigValid);
    if (!time) return 0;
    if (tempo) *tempo = time->tempo;
    if (numerator) *numerator = static_cast<double>(time->timeSigNumerator);
    if (denominator) *denominator = static_cast<double>(time->timeSigDenominator);
    return 1;
}

VstInt32 HostexIsPlaying(CHostex* wrapper) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstTransportPlaying);
    // Having a record is not enough here: the transport state is a bit in its flags. A null record
    // ends the test before flags is read.
    return time && (time->flags & kVstTransportPlaying) ? 1 : 0;
}

VstInt32 HostexIsRecording(CHostex* wrapper) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstTransportRecording);
    return time && (time->flags & kVstTransportRecording) ? 1 : 0;
}

double HostexGetPpqPos(CHostex* wrapper) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstPpqPosValid);
    return time ? time->ppqPos : 0.0;
}

// Counted in quarter notes like HostexGetPpqPos, so the difference is the place within the bar:
// position 9.5 with a bar start of 8.0 is 1.5 quarter notes in.
double HostexGetBarStartPos(CHostex* wrapper) {
    const VstTimeInfo* time = TimeRecord(wrapper, kVstBarsValid);
    return time ? time->barStartPos : 0.0;
}

// Relaxed order is enough because the number stands alone and no other data is published with it.
VstInt32 HostexSetInitialDelay(CHostex* wrapper, VstInt32 samples) {
    if (!wrapper) return 0;
    // Written on the audio thread while the host may read the record.
    std::atomic_ref<VstInt32>(wrapper->getAeffect()->initialDelay).store(samples, std::memory_order_relaxed);
    return 1;
}

VstInt32 HostexChangeInitialDelay(CHostex* wrapper, VstInt32 samples) {
    if (!wrapper) return 0;
    // The exchange reads the old value and writes the new one in a single step, so two threads
    // setting the same latency cannot both see a change. With 0 in the record, a call with 64
    // announces and returns 1; a second call with 64 finds 64 and returns 0.
    const VstInt32 before =
        std::atomic_ref<VstInt32>(wrapper->getAeffect()->initialDelay).exchange(samples, std::memory_order_relaxed);
    // Only a real change: a host may answer the notice by suspending and
    // resuming, and a resume at the same setting must not notify again.
    if (before == samples) return 0;
    // Comes after the write, so a host that reads the record during the notice finds the new
    // delay.
    wrapper->ioChanged();
    return 1;
}

VstInt32 HostexUpdateDisplay(CHostex* wrapper) { return wrapper && wrapper->updateDisplay() ? 1 : 0; }

VstInt32 HostexSetParameterAutomated(CHostex* wrapper, VstInt32 index, double value) {
    if (!wrapper) return 0;
    wrapper->setParameterAutomated(index, static_cast<float>(value));
    return 1;
}

// Pair with HostexEndEdit on the same index, so the host can treat the changes between them as one
// gesture.
VstInt32 HostexBeginEdit(CHostex* wrapper, VstInt32 index) {
    if (!wrapper) return 0;
    wrapper->beginEdit(index);
    return 1;
}

VstInt32 HostexEndEdit(CHostex* wrapper, VstInt32 index) {
    if (!wrapper) return 0;
    wrapper->endEdit(index);
    return 1;
}

VstInt32 HostexGetMasterVersion(CHostex* wrapper) { return wrapper ? wrapper->getMasterVersion() : 0; }

VstInt32 HostexGetCurrentUniqueId(CHostex* wrapper) { return wrapper ? wrapper->getCurrentUniqueId() : 0; }

VstInt32 HostexMasterIdle(CHostex* wrapper) {
    if (!wrapper) return 0;
    wrapper->masterIdle();
    return 1;
}

// No buffer size is passed along, so the caller's buffer must have room for the host's string.
VstInt32 HostexGetHostVendorString(CHostex* wrapper, char* text) {
    return wrapper && wrapper->getHostVendorString(text) ? 1 : 0;
}

VstInt32 HostexGetHostProductString(CHostex* wrapper, char* text) {
    return wrapper && wrapper->getHostProductString(text) ? 1 : 0;
}

VstInt32 HostexGetHostVendorVersion(CHostex* wrapper) { return wrapper ? wrapper->getHostVendorVersion() : 0; }

VstInt32 HostexGetHostLanguage(CHostex* wrapper) { return wrapper ? wrapper->getHostLanguage() : 0; }
