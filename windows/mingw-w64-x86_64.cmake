# Cross compilation for 64-bit Windows with Debian's mingw-w64 (the POSIX
# thread model, for std::thread), the programs run by wine: ctest in the
# cross build starts every test program through CMAKE_CROSSCOMPILING_EMULATOR.
#
# Libraries, headers and CMake packages are looked up only under the mingw
# sysroot and the Windows dependencies built by scripts/dependencias-windows.sh
# (VELTRAX_DEPENDENCIAS_WINDOWS, a CMake or environment variable: the folder
# holding qt/, curl/ and firebird/), never in the build machine's own /usr,
# so the Linux Qt and libcurl can never be picked up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT VELTRAX_DEPENDENCIAS_WINDOWS AND DEFINED ENV{VELTRAX_DEPENDENCIAS_WINDOWS})
  set(VELTRAX_DEPENDENCIAS_WINDOWS "$ENV{VELTRAX_DEPENDENCIAS_WINDOWS}")
endif()
# try_compile projects read this file again: hand the folder on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELTRAX_DEPENDENCIAS_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(VELTRAX_DEPENDENCIAS_WINDOWS)
  foreach(dep qt curl firebird)
    if(IS_DIRECTORY "${VELTRAX_DEPENDENCIAS_WINDOWS}/${dep}")
      list(APPEND CMAKE_FIND_ROOT_PATH "${VELTRAX_DEPENDENCIAS_WINDOWS}/${dep}")
    endif()
  endforeach()
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# wine64 (Debian's wine64 package) runs 64-bit programs; the wine package
# adds /usr/bin/wine, which does the same.
find_program(VELTRAX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELTRAX_WINE NAMES wine64 wine)
if(VELTRAX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRAX_WINE})
endif()
