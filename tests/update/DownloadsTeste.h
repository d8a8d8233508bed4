#pragma once
// An integrator driven in this process whose update bucket is a server on
// loopback; the connection answers, the proxy answer and the start of the
// updater are the test's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TFPrincipal.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/Relogio.h"
#include "support/ServidorHttp.h"
#include "support/VariavelAmbiente.h"
#include "window/RegistroCaixas.h"

namespace testsupport {

class DownloadsTeste : public testing::Test {
protected:
    static constexpr long kIdProcesso = 4312;
    static constexpr const char* kCarimbo = "2019-07-04 14-07-09 - ";

    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    ServidorHttp bucket;
    VariavelAmbiente endereco{"VELTRAX_ATUALIZACAO_URL", bucket.endereco()};
    bool conectado = true;
    bool usaProxy = false;
    struct Inicio {
        std::string programa;
        std::vector<std::string> argumentos;
    };
    std::vector<Inicio> iniciados;
    int erroIniciar = 0;  // what starting the updater answers (0: it runs)

    // The main object with its working folders' paths and its run log named,
    // the folders not yet prepared.
    std::unique_ptr<app::TFPrincipal> principal(bool automatico) {
        app::Ambiente a = programa.ambiente(dialogos, kIdProcesso);
        a.existeConexaoInternet = [this] { return conectado; };
        a.conexaoUsaProxy = [this] { return usaProxy; };
        a.iniciarPrograma = [this](const std::string& p, const std::vector<std::string>& args) {
            iniciados.push_back({p, args});
            return erroIniciar;
        };
        auto p = std::make_unique<app::TFPrincipal>(a);
        p->ModoAutomatico = automatico;
        p->log.DefinirRelogio(InstanteFixo);
        p->log.Inicializar(kIdProcesso);
        return p;
    }

    // Runs `passo`; the exit code when it ended the program.
    template <typename F>
    std::optional<int> executar(F passo) {
        try {
            passo();
        } catch (const ProcessoEncerrado& e) {
            return e.codigo;
        }
        return std::nullopt;
    }

    std::filesystem::path arquivo(const std::string& relativo) const { return programa.pasta() / relativo; }
    // The run log's text; empty when no entry was written.
    std::string log() const {
        const auto caminho = programa.pasta() / "Veltrax" / "logs" / "integrador-4312-1.log";
        return std::filesystem::exists(caminho) ? readFile(caminho) : std::string();
    }
};

// A transmitter the system runs: a shell script.
inline const std::string kTransmissorScript = std::string("#!/bin/sh\nexit 0\n# \0\xff\r\n", 20);

// A published build as the test program (support/ProgramaVersaoTeste.cpp;
// its Windows twin from the Windows build when the tests start the Windows
// program): it answers "--versao" with `versao`; "--estado" crashes when
// `estado` is "falha". With `espera` (a file as the program names it) every
// answer but "--versao" waits until that file exists.
inline std::string ProgramaQueResponde(const std::string& versao, const std::string& estado = "ok",
                                       const std::string& espera = {}) {
    const std::string programa = AlvoWindows() ? readFile(ArquivoDaConstrucaoWindows("veltrax_programa_teste.exe"))
                                               : readFile(VELTRAX_PROGRAMA_TESTE_EXE);
    return programa + "\nveltrax-teste versao=" + versao + " estado=" + estado +
           (espera.empty() ? "" : " espera=" + espera) + "\n";
}

// Wine shows the Windows programs a desktop, where the updater says its
// errors in boxes (on Linux the tests' programs have no display and print
// them); nobody can close a box there. While this object lives, every box
// is recorded into a file and closed (window/RegistroCaixas.h).
class CaixasFechadas {
public:
    CaixasFechadas()
        : dir_("veltrax-caixas"),
          variavel_(janela::kVariavelRegistroCaixas, CaminhoVistoPeloAlvo(dir_.path() / "caixas.txt")) {}
    // The boxes shown so far, one line each: title, icon and text.
    std::string texto() const {
        const auto arquivo = dir_.path() / "caixas.txt";
        return std::filesystem::exists(arquivo) ? readFile(arquivo) : std::string();
    }

private:
    TempDir dir_;
    VariavelAmbiente variavel_;
};

// The permission bits of a file.
inline unsigned Modo(const std::filesystem::path& arquivo) {
    struct stat s{};
    ::stat(arquivo.c_str(), &s);
    return s.st_mode & 07777;
}

}  // namespace testsupport
