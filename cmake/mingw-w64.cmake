# Cross-compiles for 64-bit Windows with Debian's mingw-w64, the variant with
# POSIX threads (std::thread and Qt need them). Used for Qt itself
# (scripts/build-qt-windows) and for the program (the windows preset), so
# both are built alike.
#
# RAVOLT_QT_WINDOWS: the prefix of the Qt built for Windows, when there is one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Hardened as Debian builds its own programs, where mingw-w64 has the means:
# a stack protector and the checked string and memory functions (mingw-w64's
# own, in its runtime), and an image Windows may load at a random address
# anywhere in 64 bits, with no code run from data. GCC has no control-flow
# guard; the image says so by not claiming it. Qt gets the same flags.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
# One self-contained executable: the C and C++ runtimes and the threads
# library linked in, so that it imports only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--dynamicbase,--nxcompat,--high-entropy-va")

# Target libraries and headers from the cross toolchain and the Windows Qt
# only; programs (the host's Qt tools, rsvg-convert) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVOLT_QT_WINDOWS)
if(RAVOLT_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${RAVOLT_QT_WINDOWS})
  list(APPEND CMAKE_PREFIX_PATH ${RAVOLT_QT_WINDOWS})
  # Debian's Qt 6.8 leaves the plugins' packages out by default (a shared
  # Qt loads its plugins at run time); a static Qt links the platform
  # plugin into each program only with them.
  set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)
endif()
# The host's Qt, whose moc, rcc and uic the Windows Qt and the program are
# built with: Debian keeps its CMake packages in the multiarch folder.
file(GLOB host_qt /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
if(host_qt)
  list(GET host_qt 0 host_qt)
  cmake_path(GET host_qt PARENT_PATH host_qt)
  cmake_path(GET host_qt PARENT_PATH QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH /usr)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What the build makes and then runs (the icon tool, the tests) runs under
# Wine, in a prefix out of the build tree unless WINEPREFIX names one.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
