# Linux i386 with the system compiler in 32-bit mode (g++-multilib) and the
# i386 libraries of a multiarch installation. Programs built here run under
# qemu-i386 when the machine cannot execute them itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# pkg-config answers for the i386 libraries, not the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Libraries and packages from the i386 folders only; programs from anywhere.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

find_program(BRUMHOLD_QEMU_I386 qemu-i386)
if(BRUMHOLD_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRUMHOLD_QEMU_I386})
endif()
