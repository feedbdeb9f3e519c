# Linux i386 with the system compiler in 32-bit mode (g++-multilib) and the
# i386 libraries of a multiarch installation.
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

# Programs built here run natively where the kernel executes i386 code, and
# otherwise under qemu-i386; tools/i386-run.sh decides (BRUMHOLD_I386 in the
# environment forces a path).
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/i386-run.sh mode
                OUTPUT_VARIABLE BRUMHOLD_I386_RUN OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE brumhold_i386_status)
if(NOT brumhold_i386_status EQUAL 0)
  message(FATAL_ERROR "tools/i386-run.sh cannot tell how i386 programs run here")
endif()
if(BRUMHOLD_I386_RUN STREQUAL "qemu")
  if(DEFINED ENV{BRUMHOLD_QEMU_I386})
    set(BRUMHOLD_QEMU_I386 $ENV{BRUMHOLD_QEMU_I386})
  else()
    find_program(BRUMHOLD_QEMU_I386 qemu-i386)
  endif()
  if(NOT BRUMHOLD_QEMU_I386)
    message(FATAL_ERROR "This kernel does not run i386 programs and no qemu-i386 was found (tools/setup.sh installs qemu-user)")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRUMHOLD_QEMU_I386})
else()
  unset(CMAKE_CROSSCOMPILING_EMULATOR)
  unset(CMAKE_CROSSCOMPILING_EMULATOR CACHE)
endif()
