// The VST 3 binary interface, part one: the basic types, result codes,
// 16-byte interface identifiers, the reference-counted base interface, the
// plug-in base, streams and the class factory. Written from the public
// interface description; only what the binary interface fixes is here.
// Layouts are pinned by the static assertions at the end of each file.
#pragma once

#include <cstdint>
#include <cstring>

// Every interface method: __stdcall on 32-bit Windows, the platform's
// default elsewhere (on 64-bit Windows the two are the same).
#if defined(_WIN32) && !defined(_WIN64)
#define V3_API __stdcall
#else
#define V3_API
#endif

namespace vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using tresult = std::int32_t;
using TBool = std::uint8_t;
using char16 = char16_t;
using TChar = char16_t;
using String128 = char16_t[128];
using FIDString = const char*;  // a 0-terminated text identifier
using TUID = char[16];

// Result codes: on Windows the COM values, elsewhere small integers.
#ifdef _WIN32
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// An interface or class identifier, written as four 32-bit numbers. In
// memory Windows keeps the layout of a COM GUID (the first number, then the
// two halves of the second, each little-endian; then the last eight bytes
// in order); every other system keeps the four numbers big-endian.
struct Uid {
    char bytes[16];
};

constexpr Uid MakeUid(uint32 a, uint32 b, uint32 c, uint32 d) {
    Uid uid{};
    auto put = [&uid](int at, uint32 value) { uid.bytes[at] = static_cast<char>(value & 0xFF); };
#ifdef _WIN32
    put(0, a); put(1, a >> 8); put(2, a >> 16); put(3, a >> 24);
    put(4, b >> 16); put(5, b >> 24); put(6, b); put(7, b >> 8);
#else
    put(0, a >> 24); put(1, a >> 16); put(2, a >> 8); put(3, a);
    put(4, b >> 24); put(5, b >> 16); put(6, b >> 8); put(7, b);
#endif
    put(8, c >> 24); put(9, c >> 16); put(10, c >> 8); put(11, c);
    put(12, d >> 24); put(13, d >> 16); put(14, d >> 8); put(15, d);
    return uid;
}

inline bool SameUid(const char* bytes, const Uid& uid) {
    return bytes && std::memcmp(bytes, uid.bytes, sizeof uid.bytes) == 0;
}

// The base of every interface: interface lookup and reference counting.
// Interfaces here have no destructor, so their tables hold only the
// methods, in the order given.
struct FUnknown {
    virtual tresult V3_API queryInterface(const TUID iid, void** object) = 0;
    virtual uint32 V3_API addRef() = 0;
    virtual uint32 V3_API release() = 0;
};
constexpr Uid kFUnknownIid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

// A byte stream the host hands the plug-in to save or restore state.
enum StreamSeekMode : int32 { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };
struct IBStream : FUnknown {
    virtual tresult V3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult V3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult V3_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult V3_API tell(int64* pos) = 0;
};
constexpr Uid kIBStreamIid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

// The first and last calls a host makes on a created object.
struct IPluginBase : FUnknown {
    virtual tresult V3_API initialize(FUnknown* context) = 0;
    virtual tresult V3_API terminate() = 0;
};
constexpr Uid kIPluginBaseIid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

// The factory the module's GetPluginFactory returns.
struct PFactoryInfo {
    enum Flags : int32 { kNoFlags = 0, kClassesDiscardable = 1 << 0, kUnicode = 1 << 4 };
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};

constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char category[32];
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

struct IPluginFactory : FUnknown {
    virtual tresult V3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 V3_API countClasses() = 0;
    virtual tresult V3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult V3_API createInstance(FIDString cid, FIDString iid, void** object) = 0;
};
constexpr Uid kIPluginFactoryIid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

struct IPluginFactory2 : IPluginFactory {
    virtual tresult V3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};
constexpr Uid kIPluginFactory2Iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

struct IPluginFactory3 : IPluginFactory2 {
    virtual tresult V3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult V3_API setHostContext(FUnknown* context) = 0;
};
constexpr Uid kIPluginFactory3Iid = MakeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

// The category of an audio processing class.
constexpr char kAudioModuleClass[] = "Audio Module Class";

// The module's exports.
using GetPluginFactoryProc = IPluginFactory*(V3_API*)();

static_assert(sizeof(Uid) == 16);
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);

}  // namespace vst3
