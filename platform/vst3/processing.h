// The VST 3 binary interface, part two: the component (buses, activation,
// state) and its audio processor (arrangements, set-up, the process call
// with its buffers and parameter queues).
#pragma once

#include <cstddef>

#include "platform/vst3/base.h"

namespace vst3 {

using ParamID = uint32;
using ParamValue = double;  // normalised, 0 to 1
using SampleRate = double;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;

enum MediaType : int32 { kAudio = 0, kEvent = 1 };
enum BusDirection : int32 { kInput = 0, kOutput = 1 };
enum BusType : int32 { kMain = 0, kAux = 1 };
enum BusFlags : uint32 { kDefaultActive = 1 << 0 };
enum IoMode : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// Speaker bits: left and right make stereo, the centre speaker alone mono.
constexpr SpeakerArrangement kSpeakerL = 1 << 0;
constexpr SpeakerArrangement kSpeakerR = 1 << 1;
constexpr SpeakerArrangement kSpeakerM = 1 << 19;
constexpr SpeakerArrangement kArrangementMono = kSpeakerM;
constexpr SpeakerArrangement kArrangementStereo = kSpeakerL | kSpeakerR;

struct BusInfo {
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};

struct RoutingInfo {
    int32 mediaType;
    int32 busIndex;
    int32 channel;
};

struct IComponent : IPluginBase {
    virtual tresult V3_API getControllerClassId(TUID classId) = 0;
    virtual tresult V3_API setIoMode(int32 mode) = 0;
    virtual int32 V3_API getBusCount(int32 type, int32 direction) = 0;
    virtual tresult V3_API getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) = 0;
    virtual tresult V3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult V3_API activateBus(int32 type, int32 direction, int32 index, TBool state) = 0;
    virtual tresult V3_API setActive(TBool state) = 0;
    virtual tresult V3_API setState(IBStream* state) = 0;
    virtual tresult V3_API getState(IBStream* state) = 0;
};
constexpr Uid kIComponentIid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

enum SymbolicSampleSize : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // bit c set: channel c is silent
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

// The points of one parameter within the block, in order of their offsets.
struct IParamValueQueue : FUnknown {
    virtual ParamID V3_API getParameterId() = 0;
    virtual int32 V3_API getPointCount() = 0;
    virtual tresult V3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult V3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};
constexpr Uid kIParamValueQueueIid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

// The queues of the parameters that change in the block.
struct IParameterChanges : FUnknown {
    virtual int32 V3_API getParameterCount() = 0;
    virtual IParamValueQueue* V3_API getParameterData(int32 index) = 0;
    virtual IParamValueQueue* V3_API addParameterData(const ParamID& id, int32& index) = 0;
};
constexpr Uid kIParameterChangesIid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

struct IEventList;  // note events: this plug-in has no event bus

// The transport at the block's first sample. Fields beyond the sample rate
// and the project time in samples are there when the state's flag says so.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    struct Chord {
        uint8 keyNote;
        uint8 rootNote;
        int16 chordMask;
    };
    struct FrameRate {
        uint32 framesPerSecond;
        uint32 flags;
    };
    uint32 state;
    double sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    double projectTimeMusic;  // quarter notes
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;  // beats per minute
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;   // audio buses
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct IAudioProcessor : FUnknown {
    virtual tresult V3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                              int32 numOuts) = 0;
    virtual tresult V3_API getBusArrangement(int32 direction, int32 index, SpeakerArrangement& arrangement) = 0;
    virtual tresult V3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 V3_API getLatencySamples() = 0;
    virtual tresult V3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult V3_API setProcessing(TBool state) = 0;
    virtual tresult V3_API process(ProcessData& data) = 0;
    virtual uint32 V3_API getTailSamples() = 0;
};
constexpr Uid kIAudioProcessorIid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

// The processor's answer to which fields of the process context it reads;
// a host may leave the others out.
struct IProcessContextRequirements : FUnknown {
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 V3_API getProcessContextRequirements() = 0;
};
constexpr Uid kIProcessContextRequirementsIid = MakeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(offsetof(ProcessData, inputs) == (sizeof(void*) == 8 ? 24 : 20));
static_assert(sizeof(ProcessData) == (sizeof(void*) == 8 ? 80 : 48));
// 64-bit members sit on 8-byte boundaries, except on Linux i386, whose C
// layout (what hosts built there use) puts them on 4.
#if defined(__i386__) && !defined(_WIN32)
static_assert(offsetof(ProcessSetup, sampleRate) == 12);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 4);
static_assert(offsetof(ProcessContext, tempo) == 68 && sizeof(ProcessContext) == 104);
#else
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessSetup, sampleRate) == 16 && sizeof(ProcessSetup) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
#endif

}  // namespace vst3
