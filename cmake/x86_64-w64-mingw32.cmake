# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::mutex and std::thread need), against zlib from libz-mingw-w64-dev and
# the libraries that scripts/cross-deps builds from Debian's source packages into
# WINDOWS_DEPS (the build tree's deps/). The tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# (The checks' own builds read this file again, in a directory of their own: they are given the
# project's WINDOWS_DEPS.)
if(NOT WINDOWS_DEPS)
  set(WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps")
endif()
set(WINDOWS_DEPS "${WINDOWS_DEPS}" CACHE PATH "The libraries built for Windows (scripts/cross-deps windows)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_DEPS)

# Libraries, headers and packages of the target only, zlib's static archive (not zlib1.dll's
# import library); programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
set(ENV{PKG_CONFIG_LIBDIR} "${WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The programs need nothing but the system's DLLs: the C++ run time, the threads and every
# library are linked in. The window module and the tests' programs take the run time in too. No
# link time in the headers, so that the same sources link to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# The target's programs, tests among them, run under Wine's 64-bit loader.
find_program(WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
