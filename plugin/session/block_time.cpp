#include "plugin/session/block_time.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The record of this thread's process call. Neither form allocates when a
// thread first uses it, as the audio path must not: on ELF systems static
// thread-local storage (a dynamic model would allocate a loaded module's
// block lazily), on Windows a slot of the system's (the compiler's emulated
// thread-locals allocate).
#ifdef _WIN32
class Slot {
public:
    Slot() : index_(TlsAlloc()) {}
    ~Slot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    const VstTimeInfo* get() const {
        return index_ != TLS_OUT_OF_INDEXES ? static_cast<const VstTimeInfo*>(TlsGetValue(index_)) : nullptr;
    }
    void set(const VstTimeInfo* info) const {
        if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, const_cast<VstTimeInfo*>(info));
    }

private:
    DWORD index_;
};
const Slot current;  // made when the module loads
const VstTimeInfo* Get() { return current.get(); }
void Set(const VstTimeInfo* info) { current.set(info); }
#else
thread_local const VstTimeInfo* current __attribute__((tls_model("initial-exec"))) = nullptr;
const VstTimeInfo* Get() { return current; }
void Set(const VstTimeInfo* info) { current = info; }
#endif

}  // namespace

BlockTime::BlockTime(const VstTimeInfo* info) noexcept : outer_(Get()) { Set(info); }

BlockTime::~BlockTime() { Set(outer_); }

const VstTimeInfo* BlockTime::Current() noexcept { return Get(); }
