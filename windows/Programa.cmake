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

# The programs' manifest and version resource (windows/Programa.*.in), with
# the version the program reports (app/TFPrincipal.h), and their subsystem.
enable_language(RC)
file(STRINGS ${CMAKE_SOURCE_DIR}/app/TFPrincipal.h linha_versao REGEX "VersaoPrograma = \"[0-9]+\\.[0-9]+\"")
if(NOT linha_versao MATCHES "\"([0-9]+)\\.([0-9]+)\"")
  message(FATAL_ERROR "app/TFPrincipal.h: VersaoPrograma \"N.NN\" not found")
endif()
set(VELTRAX_VERSAO "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
math(EXPR VELTRAX_VERSAO_MAIOR "${CMAKE_MATCH_1}")
math(EXPR VELTRAX_VERSAO_MENOR "${CMAKE_MATCH_2}")  # "00" as 0: a resource number is not octal
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/TFPrincipal.h)

# A program of the Windows subsystem (no console window opens for the
# window; the display-less modes write to the console they were started
# from, platform::prepararConsole) with its manifest and version resource.
function(veltrax_programa_windows alvo descricao)
  set_target_properties(${alvo} PROPERTIES WIN32_EXECUTABLE TRUE)
  set(NOME ${alvo})
  set(DESCRICAO "${descricao}")
  set(VERSAO ${VELTRAX_VERSAO})
  set(VERSAO_MAIOR ${VELTRAX_VERSAO_MAIOR})
  set(VERSAO_MENOR ${VELTRAX_VERSAO_MENOR})
  set(ARQUIVO_MANIFESTO ${CMAKE_BINARY_DIR}/recursos/${alvo}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/windows/Programa.manifest.in ${ARQUIVO_MANIFESTO} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/windows/Programa.rc.in ${CMAKE_BINARY_DIR}/recursos/${alvo}.rc @ONLY)
  target_sources(${alvo} PRIVATE ${CMAKE_BINARY_DIR}/recursos/${alvo}.rc)
endfunction()
