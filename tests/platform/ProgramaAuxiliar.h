#pragma once
// The platform tests' helper program (AuxiliarPlataforma.cpp), built beside
// the test program, and one run of it held by a test: started with its
// standard error in a pipe, ended by force and waited for when the object
// goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"

namespace testsupport {

inline std::string CaminhoAuxiliar() {
#ifdef _WIN32
    return platform::pastaPrograma() + "veltrax_auxiliar_plataforma.exe";
#else
    return platform::pastaPrograma() + "veltrax_auxiliar_plataforma";
#endif
}

class ProgramaAuxiliar {
public:
    explicit ProgramaAuxiliar(const std::vector<std::string>& argumentos) {
        id_ = platform::iniciarPrograma(CaminhoAuxiliar(), argumentos, "", nullptr, &erroPadrao_);
    }
    ~ProgramaAuxiliar() {
        if (id_ && !fim_) {
            platform::encerrarPrograma(*id_, true);
            platform::aguardarFimPrograma(*id_, nullptr);
        }
        platform::fecharErroPadrao(erroPadrao_);
    }
    ProgramaAuxiliar(const ProgramaAuxiliar&) = delete;
    ProgramaAuxiliar& operator=(const ProgramaAuxiliar&) = delete;

    bool iniciado() const { return id_.has_value(); }
    long id() const { return id_.value_or(0); }

    // Waits up to `limite` until its standard error holds `linha`.
    bool aguardarLinha(const std::string& linha, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
        return aguardarLinhaComecando(linha + "\n", limite).has_value();
    }

    // Waits up to `limite` until its standard error holds a line beginning
    // with `inicio`: that line, without its end.
    std::optional<std::string> aguardarLinhaComecando(const std::string& inicio,
                                                      std::chrono::milliseconds limite = std::chrono::seconds(20)) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            char bloco[256];
            const std::size_t n = platform::lerErroPadrao(erroPadrao_, bloco, sizeof bloco);
            for (std::size_t i = 0; i < n; ++i)
                if (bloco[i] != '\r') lido_ += bloco[i];  // CR LF on Windows
            for (std::size_t linha = 0; linha < lido_.size();) {
                const std::size_t quebra = lido_.find('\n', linha);
                if (quebra == std::string::npos) break;
                if (lido_.compare(linha, inicio.size(), inicio) == 0 && quebra + 1 >= linha + inicio.size())
                    return lido_.substr(linha, quebra - linha);
                linha = quebra + 1;
            }
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    platform::FimPrograma aguardarFim() {
        fim_ = true;
        return platform::aguardarFimPrograma(*id_, nullptr);
    }

private:
    std::optional<long> id_;
    int erroPadrao_ = -1;
    bool fim_ = false;
    std::string lido_;
};

}  // namespace testsupport
