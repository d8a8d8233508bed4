# What the Windows build of the whole program sets before the folders are
# added (included by the top-level CMakeLists.txt when building for
# Windows with windows/mingw-w64-x86_64.cmake):
#
#   deps=$(bash scripts/dependencias-windows.sh)
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64-x86_64.cmake \
#         -DVELTRAX_DEPENDENCIAS_WINDOWS=$deps
if(NOT VELTRAX_DEPENDENCIAS_WINDOWS OR NOT IS_DIRECTORY "${VELTRAX_DEPENDENCIAS_WINDOWS}/qt")
  message(FATAL_ERROR "The Windows build needs Qt, libcurl and the Firebird headers for Windows: "
                      "build them with scripts/dependencias-windows.sh and pass the folder it prints "
                      "as -DVELTRAX_DEPENDENCIAS_WINDOWS=<folder>.")
endif()

# The Unicode Windows API everywhere (paths are UTF-16 at the system).
add_compile_definitions(UNICODE _UNICODE)

# Every program and test program goes into bin/, beside the libraries they
# load (Qt's DLLs, the C++ runtime's): bin/ is laid out as the installed
# program folder is.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
