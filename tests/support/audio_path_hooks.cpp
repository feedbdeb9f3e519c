#include "support/audio_path_hooks.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

namespace {

using namespace audio_path_hooks;

void Note(int& counter) {
    if (!armed) return;
    ++counter;
    if (firstDepth == 0) {
        armed = false;  // the unwinder is loaded before anything is armed
        firstDepth = backtrace(firstStack, 32);
        armed = true;
    }
}

// The real lock functions, resolved on first use; Prepare resolves them
// before arming, since dlsym may allocate.
using LockFn = int (*)(pthread_mutex_t*);
LockFn Next(const char* name) {
    auto fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, name));
    if (!fn) std::abort();
    return fn;
}
LockFn RealLock() { static LockFn fn = Next("pthread_mutex_lock"); return fn; }
LockFn RealTryLock() { static LockFn fn = Next("pthread_mutex_trylock"); return fn; }

}  // namespace

void audio_path_hooks::Prepare() {
    RealLock();
    RealTryLock();
    backtrace(firstStack, 32);
}

void audio_path_hooks::PrintFirstCall() {
    if (firstDepth == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr, "first counted call from:\n");
    backtrace_symbols_fd(firstStack, firstDepth, 2);
}

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t align, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) noexcept { Note(allocatorCalls); return __libc_malloc(size); }
void* calloc(size_t count, size_t size) noexcept { Note(allocatorCalls); return __libc_calloc(count, size); }
void* realloc(void* pointer, size_t size) noexcept { Note(allocatorCalls); return __libc_realloc(pointer, size); }
void* memalign(size_t align, size_t size) noexcept { Note(allocatorCalls); return __libc_memalign(align, size); }
void* aligned_alloc(size_t align, size_t size) noexcept { return memalign(align, size); }
int posix_memalign(void** out, size_t align, size_t size) noexcept {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    void* pointer = memalign(align, size);
    if (pointer) *out = pointer;
    return pointer ? 0 : ENOMEM;
}
void free(void* pointer) noexcept { if (pointer) Note(allocatorCalls); __libc_free(pointer); }
int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept { Note(lockCalls); return RealLock()(mutex); }
int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept { Note(lockCalls); return RealTryLock()(mutex); }
}
