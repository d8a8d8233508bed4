# Cross compilation for 64-bit Windows with Debian's mingw-w64 (the POSIX
# thread model, for std::thread), the programs run by wine: ctest in the
# cross build starts every test program through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# wine64 (Debian's wine64 package) runs 64-bit programs; the wine package
# adds /usr/bin/wine, which does the same.
find_program(VELTRAX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELTRAX_WINE NAMES wine64 wine)
if(VELTRAX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRAX_WINE})
endif()
