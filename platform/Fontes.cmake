# The platform layer's sources for the system being built for, in one place
# for the program's build and the Windows cross build (windows/): the
# portable files, then each interface's implementation for this system.
set(VELTRAX_PLATAFORMA_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELTRAX_PLATAFORMA_COMUNS
  ArquivoInteiro.cpp
  ArquivosDaPasta.cpp
  Criptografia.cpp
  ExecutarComLimite.cpp
  FormatoPrograma.cpp
  Rede.cpp
  SistemaOperacional.cpp
)
if(WIN32)
  set(VELTRAX_PLATAFORMA_SISTEMA
    AlcaProcesso_win.cpp
    ArquivoInteiro_win.cpp
    Arquivos_win.cpp
    Caminhos_win.cpp
    ClienteFirebird_win.cpp
    Criptografia_win.cpp
    ExecutarComLimite_win.cpp
    ExecutarPrograma_win.cpp
    HoraLocal_win.cpp
    IniciarProcesso_win.cpp
    JanelaFimSessao_win.cpp
    LancamentoRuntime_win.cpp
    LeituraArquivo_win.cpp
    Processo_win.cpp
    Processos_win.cpp
    Reexecutar_win.cpp
    Rede_win.cpp
    Renomear_win.cpp
    SinalEncerramento_win.cpp
    SistemaOperacional_win.cpp
    Tela_win.cpp
    Windows_win.cpp
  )
  # Process lists and job objects (kernel32), access lists (advapi32),
  # adapters (iphlpapi), windows (user32), the command line (shell32),
  # digests and HMAC (bcrypt: CNG).
  set(VELTRAX_PLATAFORMA_BIBLIOTECAS advapi32 iphlpapi user32 shell32 bcrypt)
else()
  set(VELTRAX_PLATAFORMA_SISTEMA
    AlcaProcesso_linux.cpp
    ArquivoInteiro_linux.cpp
    Arquivos_posix.cpp
    Caminhos_posix.cpp
    ClienteFirebird_linux.cpp
    Criptografia_linux.cpp
    ExecutarComLimite_posix.cpp
    ExecutarPrograma_posix.cpp
    HoraLocal_posix.cpp
    LancamentoRuntime_posix.cpp
    LeituraArquivo_posix.cpp
    Processo_posix.cpp
    Processos_linux.cpp
    Reexecutar_linux.cpp
    Rede_linux.cpp
    Renomear_posix.cpp
    SinalEncerramento_posix.cpp
    SistemaOperacional_linux.cpp
    Tela_posix.cpp
  )
  # Digests and HMAC: OpenSSL's libcrypto.
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  set(VELTRAX_PLATAFORMA_BIBLIOTECAS ${CMAKE_DL_LIBS} OpenSSL::Crypto)
endif()
set(VELTRAX_PLATAFORMA_FONTES)
foreach(f IN LISTS VELTRAX_PLATAFORMA_COMUNS VELTRAX_PLATAFORMA_SISTEMA)
  list(APPEND VELTRAX_PLATAFORMA_FONTES ${VELTRAX_PLATAFORMA_DIR}/${f})
endforeach()
