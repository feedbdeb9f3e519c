// The CLAP 1.x file-descriptor extension ("clap.posix-fd-support"), declared
// here from the interface's description: the host watches descriptors on
// its main thread and tells the plug-in when one is ready, so a plug-in's
// window events reach it without a thread of its own.
#pragma once

#include <clap/plugin.h>

static CLAP_CONSTEXPR const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

#ifdef __cplusplus
extern "C" {
#endif

enum {
    CLAP_POSIX_FD_READ = 1 << 0,   // readable
    CLAP_POSIX_FD_WRITE = 1 << 1,  // writable
    CLAP_POSIX_FD_ERROR = 1 << 2,  // failed
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
    // A watched descriptor is ready, as flags say.
    // [main-thread]
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
    // [main-thread]
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    // [main-thread]
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    // [main-thread]
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

#ifdef __cplusplus
}
#endif
