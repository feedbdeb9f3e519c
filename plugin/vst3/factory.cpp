// The module's exported entry points and its class factory: one class, the
// preamp's component (its own controller), named as the VST module names
// itself.
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/vst3/component.h"
#include "plugin/vst3/text16.h"

// Windows modules export what plugin/vst3/brumhold_vst3.def lists; ELF
// modules what plugin/vst3/exports.map leaves global.
#ifdef _WIN32
#define BRUMHOLD_EXPORT extern "C"
#else
// C linkage keeps the names unmangled, since a host finds the entry points by name; the attribute
// keeps them visible even when the rest is built with hidden symbols.
#define BRUMHOLD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Categories are separated by a bar, the form in which VST 3 hosts read them.
constexpr char kSubCategories[] = "Fx|Distortion";
constexpr char kInterfaceVersion[] = "VST 3.7.0";

// What the VST module tells its host about itself, asked once of an
// instance made for the purpose.
struct Identity {
    // These defaults are what hosts see when the session does not open or reading throws; the name
    // also stands when the effect reports an empty one.
    std::string name = "Brumhold";
    std::string vendor;
    std::string version = "1.0.0";
};

// Cuts text that does not fit and terminates the result: with a capacity of 64, a text of 70 bytes
// becomes 63 bytes and the zero. The capacity must be at least 1, because capacity - 1 would wrap
// around at 0.
void CopyText(char* destination, const std::string& text, std::size_t capacity) {
    const std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// Opens a session of its own on the quiet host and puts the questions through Dispatch. The
// session is a local, so it ends on return and only the copied strings remain.
Identity ReadIdentity() {
    Identity identity;
    PreampSession preamp;
    if (!preamp.Open(PreampSession::QuietHost, nullptr, PreampSession::kInitialRate, PreampSession::kNominalBlock))
        return identity;
    char text[256] = {};
    if (preamp.Dispatch(effGetEffectName, 0, 0, text) && text[0]) identity.name = text;
    // Cleared so that a vendor query that writes nothing cannot leave the effect's name behind as
    // the vendor.
    std::memset(text, 0, sizeof text);
    if (preamp.Dispatch(effGetVendorString, 0, 0, text)) identity.vendor = text;
    // 1000 for 1.0.0: major x 1000 + minor x 100 + patch.
    const auto version = static_cast<long>(preamp.Dispatch(effGetVendorVersion));
    char numbers[32];
    // A version of 1234 gives 1234 / 1000 = 1, 12 % 10 = 2 and 1234 % 100 = 34, so "1.2.34": the
    // patch takes two digits, the minor one.
    std::snprintf(numbers, sizeof numbers, "%ld.%ld.%ld", version / 1000, version / 100 % 10, version % 100);
    identity.version = numbers;
    return identity;
}

// The static local is initialised once, on the first call, even when several threads arrive
// together. That call opens a whole session; later ones return the stored strings.
const Identity& TheIdentity() {
    static const Identity identity = [] {
        try {
            return ReadIdentity();
        } catch (...) {
            // Caught inside the initialiser, so the defaults become the stored identity. An
            // exception let through would reach the host and leave the static uninitialised, to be
            // tried again on the next call.
            return Identity{};
        }
    }();
    return identity;
}

// One factory for the module's lifetime; the host's references do not own
// it. Every method: [any thread, between the module's entry and exit].
class Factory final : public vst3::IPluginFactory3 {
public:
    // The four interfaces form a single chain of inheritance, so one pointer serves them all. No
    // reference is added because the counts below are constant.
    vst3::tresult V3_API queryInterface(const vst3::TUID iid, void** object) override {
        if (!object) return vst3::kInvalidArgument;
        *object = nullptr;
        if (!vst3::SameUid(iid, vst3::kFUnknownIid) && !vst3::SameUid(iid, vst3::kIPluginFactoryIid) &&
            !vst3::SameUid(iid, vst3::kIPluginFactory2Iid) && !vst3::SameUid(iid, vst3::kIPluginFactory3Iid))
            return vst3::kNoInterface;
        *object = this;
        return vst3::kResultOk;
    }
    // The object is a static and must not be deleted, so both calls report 1 whatever the host
    // does with its references.
    vst3::uint32 V3_API addRef() override { return 1; }
    vst3::uint32 V3_API release() override { return 1; }

    vst3::tresult V3_API getFactoryInfo(vst3::PFactoryInfo* info) override {
        if (!info) return vst3::kInvalidArgument;
        *info = {};
        CopyText(info->vendor, TheIdentity().vendor, sizeof info->vendor);
        // Tells the host that class names are also available in UTF-16, through
        // getClassInfoUnicode.
        info->flags = vst3::PFactoryInfo::kUnicode;
        return vst3::kResultOk;
    }
    vst3::int32 V3_API countClasses() override { return 1; }

    vst3::tresult V3_API getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override {
        if (!info || index != 0) return vst3::kInvalidArgument;
        *info = {};
        // The same id that createInstance compares with. Hosts save it in their projects to find
        // the class again, so changing it would orphan existing ones.
        std::memcpy(info->cid, kComponentClassId.bytes, sizeof info->cid);
        info->cardinality = vst3::kManyInstances;
        CopyText(info->category, vst3::kAudioModuleClass, sizeof info->category);
        CopyText(info->name, TheIdentity().name, sizeof info->name);
        return vst3::kResultOk;
    }

    vst3::tresult V3_API getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override {
        if (!info || index != 0) return vst3::kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, kComponentClassId.bytes, sizeof info->cid);
        info->cardinality = vst3::kManyInstances;
        CopyText(info->category, vst3::kAudioModuleClass, sizeof info->category);
        CopyText(info->name, TheIdentity().name, sizeof info->name);
        CopyText(info->subCategories, kSubCategories, sizeof info->subCategories);
        CopyText(info->vendor, TheIdentity().vendor, sizeof info->vendor);
        CopyText(info->version, TheIdentity().version, sizeof info->version);
        CopyText(info->sdkVersion, kInterfaceVersion, sizeof info->sdkVersion);
        return vst3::kResultOk;
    }

    vst3::tresult V3_API getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override {
        if (!info || index != 0) return vst3::kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, kComponentClassId.bytes, sizeof info->cid);
        info->cardinality = vst3::kManyInstances;
        CopyText(info->category, vst3::kAudioModuleClass, sizeof info->category);
        // The capacities here are counts of UTF-16 units; sizeof would give bytes, twice as many,
        // and permit writing past the field.
        CopyToUtf16(info->name, TheIdentity().name, 64);
        CopyText(info->subCategories, kSubCategories, sizeof info->subCategories);
        CopyToUtf16(info->vendor, TheIdentity().vendor, 64);
        CopyToUtf16(info->version, TheIdentity().version, 64);
        CopyToUtf16(info->sdkVersion, kInterfaceVersion, 64);
        return vst3::kResultOk;
    }

    // A new component for the class; the interface asked for, or nothing.
    vst3::tresult V3_API createInstance(vst3::FIDString cid, vst3::FIDString iid, void** object) override {
        if (!object) return vst3::kInvalidArgument;
        *object = nullptr;
        // The ids are raw bytes passed through a string type and may contain zeros, so they are
        // compared with SameUid and not as text.
        if (!cid || !iid || !vst3::SameUid(cid, kComponentClassId)) return vst3::kNoInterface;
        Component* component = nullptr;
        try {
            component = new Component();
        } catch (...) {
            return vst3::kOutOfMemory;
        }
        const vst3::tresult result = component->queryInterface(iid, object);
        // Gives up the reference held since construction. After a successful query the host's own
        // reference keeps the component alive; after a failed one this was the last, and the
        // component goes.
        component->release();
        return result;
    }

    // The host's context is accepted but not kept.
    vst3::tresult V3_API setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }
};

// Static storage lets the pointer handed to hosts stay valid until the module is unloaded.
Factory theFactory;

}  // namespace

// Hosts get the base interface and query it for the newer ones.
BRUMHOLD_EXPORT vst3::IPluginFactory* V3_API GetPluginFactory() { return &theFactory; }

// The module's entry and exit: nothing to set up or leave behind beyond
// what each instance makes and ends.
#ifdef _WIN32
BRUMHOLD_EXPORT bool InitDll() { return true; }
BRUMHOLD_EXPORT bool ExitDll() { return true; }
#else
// The argument is the library's handle, unused here. Returning true reports success; a host gives
// up on the module otherwise.
BRUMHOLD_EXPORT bool ModuleEntry(void*) { return true; }
BRUMHOLD_EXPORT bool ModuleExit() { return true; }
#endif
