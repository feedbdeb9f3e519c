/*
 * Owns one preamp instance and drives it through its record's dispatcher. Open creates the record,
 * fills its user field and sends effOpen; Configure and Activate prepare it for processing, and
 * Close suspends it before effClose. In a session opened with events, the wrapper's requests
 * return through EventsHost, which finds the session in the user field. The set-up calls raise a
 * shared counter that EventsHost reads, so latency changes they cause aren't passed on. Save and
 * Restore move the settings as bytes, which are checked for form before they reach the effect.
 */
#include "plugin/session/preamp_session.h"

#include <atomic>
#include <cstring>

#include "effect/zandrel_effect.h"
#include "plugin/session/saved_state.h"
#include "presets/preset_codec.h"
#include "runtime/instance.h"

namespace {

// Every state of the preamp begins with this value, as a little-endian float.
constexpr float kStateMarker = -1000.0f;
// Restore sends a length built on kChunkSize, so the build stops if the preset codec's size ever
// differs.
static_assert(saved_state::kChunkSize == presets::kStateBytes);

// Whether size bytes are a state of the preamp, and its parts.
bool IsStateOf(const unsigned char* bytes, std::size_t size, saved_state::Parts& parts) noexcept {
    // Must come first: it refuses null and anything shorter than the chunk, which keeps the marker
    // read below within bounds.
    if (!saved_state::SplitState(bytes, size, saved_state::kChunkSize, parts)) return false;
    float marker = 0.0f;
    // Copied rather than cast, because the caller's bytes need not be aligned for a float.
    std::memcpy(&marker, bytes, sizeof marker);
    return marker == kStateMarker;
}

}  // namespace

// [any thread] The wrapper's requests to its host, passed on to the events
// of the session in the record's user field; the rest answered with 0.
VstIntPtr VSTCALLBACK PreampSession::EventsHost(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;  // also before the record exists
    const auto* session = record ? static_cast<const PreampSession*>(record->user) : nullptr;
    PreampEvents* events = session ? session->events_ : nullptr;
    if (!events) return 0;
    switch (opcode) {
        case audioMasterBeginEdit: return events->editBegin(index) ? 1 : 0;
        case audioMasterAutomate: return events->editValue(index) ? 1 : 0;
        case audioMasterEndEdit: return events->editEnd(index) ? 1 : 0;
        case audioMasterIOChanged:
            // During set-up the change is swallowed but still answered with 1, as the wrapper's
            // request was handled.
            if (session->settingUp_.load(std::memory_order_acquire) == 0) events->latencyChanged();
            return 1;
        case audioMasterUpdateDisplay: return events->displayChanged() ? 1 : 0;
        // The pointer travels as an integer; without a time record it is 0.
        case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(events->timeInfo());
        // The width comes in index and the height in value.
        case audioMasterSizeWindow: return events->resizeWindow(index, static_cast<std::int32_t>(value)) ? 1 : 0;
        default: return 0;
    }
}

// Marks the session as setting the preamp up for its lifetime.
class PreampSession::SettingUp {
public:
    // A count instead of a flag, so that overlapping set-ups end only when the last one leaves.
    explicit SettingUp(std::atomic<int>& count) : count_(count) { count_.fetch_add(1, std::memory_order_acq_rel); }
    ~SettingUp() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    SettingUp(const SettingUp&) = delete;
    SettingUp& operator=(const SettingUp&) = delete;

private:
    std::atomic<int>& count_;
};

VstIntPtr VSTCALLBACK PreampSession::QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

AEffect* CreatePreampRecord(audioMasterCallback host, TZandrelEffect** effect) noexcept {
    try {
        auto* made = new TZandrelEffect();
        AEffect* record = CreateEffectInstance(made, host);  // the effect is gone with a null record
        // With a null record made already points to a deleted effect, so the caller gets null
        // instead.
        if (effect) *effect = record ? made : nullptr;
        return record;
    } catch (...) {
        return nullptr;  // nothing may unwind into the host
    }
}

bool PreampSession::Open(audioMasterCallback host, void* user) noexcept {
    Close();
    TZandrelEffect* effect = nullptr;
    AEffect* record = CreatePreampRecord(host, &effect);
    if (!record) return false;
    // Stored before the magic check, so that Close can dispose of a record that fails it.
    record_ = record;
    effect_ = effect;
    if (record->magic != kEffectMagic) {
        Close();
        return false;
    }
    // Set before effOpen, because requests made while opening already look for their side here.
    record->user = user;
    Dispatch(effOpen);
    return true;
}

bool PreampSession::Open(audioMasterCallback host, void* user, float sampleRate, VstInt32 blockSize) noexcept {
    if (!Open(host, user)) return false;
    Configure(sampleRate, blockSize);
    return true;
}

bool PreampSession::Open(PreampEvents* events) noexcept {
    // Set before Open, so that EventsHost can already pass on requests made during effOpen.
    events_ = events;
    return Open(EventsHost, this);
}

bool PreampSession::Open(PreampEvents* events, float sampleRate, VstInt32 blockSize) noexcept {
    if (!Open(events)) return false;
    Configure(sampleRate, blockSize);
    return true;
}

void PreampSession::Close() noexcept {
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    if (!record_) return;
    Deactivate();
    Dispatch(effClose);  // deletes the wrapper and the effect
    // Cleared only after effClose, since Dispatch needs record_ to reach the dispatcher.
    record_ = nullptr;
    effect_ = nullptr;
}

// Defined here because the conversion to the base class needs the effect's full type, which the
// header only declares.
TZandrel* PreampSession::runtime() const noexcept { return effect_; }

VstIntPtr PreampSession::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) const noexcept {
    // The 0 returned here can't be told apart from a dispatcher that answers 0.
    if (!record_ || !record_->dispatcher) return 0;
    return record_->dispatcher(record_, opcode, index, value, ptr, opt);
}

void PreampSession::Configure(float sampleRate, VstInt32 blockSize) noexcept {
    // Lives to the end of the method, so it covers both calls below.
    const SettingUp settingUp(settingUp_);
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    Dispatch(effSetBlockSize, 0, blockSize);
}

void PreampSession::Activate() noexcept {
    if (active_ || !record_) return;
    const SettingUp settingUp(settingUp_);
    Dispatch(effMainsChanged, 0, 1);
    active_ = true;
}

void PreampSession::Deactivate() noexcept {
    // Without this check, Close would send a suspend to an instance that was never resumed.
    if (!active_) return;
    const SettingUp settingUp(settingUp_);
    Dispatch(effMainsChanged, 0, 0);
    active_ = false;
}

std::int32_t PreampSession::Latency() const noexcept {
    if (!record_) return 0;
    // An atomic read, as another thread may be changing the latency; relaxed is enough because no
    // other data is read on the strength of it.
    return std::atomic_ref<VstInt32>(record_->initialDelay).load(std::memory_order_relaxed);
}

std::span<const unsigned char> PreampSession::Save() const noexcept {
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
    // A negative size would turn into a huge length in the cast below. The span borrows the memory
    // behind data and copies nothing.
    if (size <= 0 || !data) return {};
    return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(size)};
}

bool PreampSession::IsState(const unsigned char* bytes, std::size_t size) const noexcept {
    saved_state::Parts parts;
    return record_ && IsStateOf(bytes, size, parts);
}

bool PreampSession::Restore(const unsigned char* bytes, std::size_t size) const noexcept {
    saved_state::Parts parts;
    // The parts decide how much is sent: a chunk with only a tail arrives as 268 bytes and goes on
    // as 260.
    if (!record_ || !IsStateOf(bytes, size, parts)) return false;
    // The chunk and the record, which are only read; the tail is the
    // format's.
    Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(saved_state::kChunkSize + parts.record),
             const_cast<unsigned char*>(bytes));
    // True means the bytes had the right form and were sent; the dispatcher's own answer isn't
    // looked at.
    return true;
}
