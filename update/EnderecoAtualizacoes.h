#pragma once
// Where the update bucket is and what its objects are called.
//
// The bucket's address (endpoint and bucket name, path style) is
// kEnderecoAtualizacoes; the environment variable VELTRAX_ATUALIZACAO_URL,
// when set and not empty, replaces it (a private mirror, a local server for
// tests). Programs are only fetched over HTTPS, except from this machine
// itself (a loopback address), where nobody is in between.
#include <string>

namespace atualizacao {

inline constexpr const char* kEnderecoAtualizacoes = "https://s3.amazonaws.com/veltrax-atualizacoes";
inline constexpr const char* kVariavelEndereco = "VELTRAX_ATUALIZACAO_URL";

inline constexpr const char* kObjetoVersoes = "integrador-atualizacoes/veltrax_versoes.txt";
// Programs are named as this system names them (platform/NomesPrograma.h):
// the objects and the files they become carry ".exe" on Windows.
//
// The transmitter's object; the file it becomes is PastasTrabalho::CaminhoSendQueue.
std::string ObjetoSendQueue();
// What the name of every downloaded version begins with.
inline constexpr const char* kPrefixoProgramaNovo = "VELTRAX_IntegradorV";
// The program file of version `versao`, in the program folder and in the bucket.
std::string NomeProgramaNovo(const std::string& versao);
std::string ObjetoPrograma(const std::string& versao);

// The bucket's address in effect, without a trailing "/".
std::string EnderecoAtualizacoes();

// The address of `objeto` in the bucket. Throws rede::ErroHttp when the
// bucket's address is neither HTTPS nor plain HTTP on this machine.
std::string UrlObjeto(const std::string& objeto);

// Whether the host of `url` is this machine ("localhost", 127.x.x.x, [::1]).
bool EnderecoNaPropriaMaquina(const std::string& url);

}  // namespace atualizacao
