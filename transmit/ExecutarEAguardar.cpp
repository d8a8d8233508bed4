#include "transmit/ExecutarEAguardar.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/ExecutarPrograma.h"

namespace transmissao {

namespace {

std::vector<std::string> separarParametros(const std::string& parametros) {
    std::vector<std::string> argumentos;
    std::istringstream texto(parametros);
    for (std::string a; texto >> a;) argumentos.push_back(a);
    return argumentos;
}

bool naThreadDoLacoDeEventos() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Reads what a program wrote on standard error so far (non-blocking), passes
// it on to our own standard error and keeps its last non-empty line.
class ErroPadrao {
public:
    explicit ErroPadrao(int fd) : fd_(fd) {}
    ~ErroPadrao() { platform::fecharErroPadrao(fd_); }
    ErroPadrao(const ErroPadrao&) = delete;
    ErroPadrao& operator=(const ErroPadrao&) = delete;

    void Ler() {
        char bloco[4096];
        for (;;) {
            const std::size_t n = platform::lerErroPadrao(fd_, bloco, sizeof bloco);
            if (n == 0) return;
            platform::escreverNoErroPadrao(std::string_view(bloco, n));
            for (std::size_t i = 0; i < n; ++i) receber(bloco[i]);
        }
    }
    std::string UltimaLinha() const { return linhaAtual_.empty() ? ultima_ : linhaAtual_; }

private:
    static constexpr std::size_t kTamanhoMaximoLinha = 1000;
    // A line ends at LF or CR (so CR LF, as Windows programs write, leaves
    // no CR behind); beyond kTamanhoMaximoLinha bytes the rest of the line
    // is dropped, and with it a character cut at that point.
    void receber(char c) {
        if (c == '\n' || c == '\r') {
            if (!linhaAtual_.empty()) ultima_ = std::move(linhaAtual_);
            linhaAtual_.clear();
            cortada_ = false;
        } else if (cortada_) {
            return;
        } else if (linhaAtual_.size() < kTamanhoMaximoLinha) {
            linhaAtual_ += c;
        } else {
            cortada_ = true;
            semCaractereCortado(linhaAtual_);
        }
    }
    // Drops the lead bytes of a UTF-8 character whose last bytes are
    // missing at the end of `texto`.
    static void semCaractereCortado(std::string& texto) {
        std::size_t i = texto.size(), continuacoes = 0;
        while (i > 0 && continuacoes < 3 && (static_cast<unsigned char>(texto[i - 1]) & 0xC0) == 0x80) {
            --i;
            ++continuacoes;
        }
        if (i == 0) return;
        const auto lider = static_cast<unsigned char>(texto[i - 1]);
        const std::size_t tamanho = lider >= 0xF0 ? 4 : lider >= 0xE0 ? 3 : lider >= 0xC0 ? 2 : 1;
        if (tamanho > continuacoes + 1) texto.erase(i - 1);
    }
    int fd_;
    std::string linhaAtual_, ultima_;
    bool cortada_ = false;
};

}  // namespace

ResultadoExecucao ExecutarComLimite(const std::string& programa, const std::string& parametros,
                                    const std::string& diretorio, const std::function<bool()>& interromper,
                                    std::optional<std::chrono::milliseconds> limite) {
    ResultadoExecucao r;
    int fdErro = -1;
    auto id = platform::iniciarPrograma(programa, separarParametros(parametros), diretorio, nullptr, &fdErro);
    if (!id) return r;
    r.iniciou = true;
    ErroPadrao erro(fdErro);
    const bool processarEventos = naThreadDoLacoDeEventos();
    const auto inicio = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> pedidoFim;
    r.fim = platform::aguardarFimPrograma(*id, [&] {
        erro.Ler();
        if (processarEventos) QCoreApplication::processEvents();
        const auto agora = std::chrono::steady_clock::now();
        if (!pedidoFim) {
            if (limite && agora - inicio >= *limite)
                r.excedeuLimite = true;
            else if (interromper && interromper())
                r.interrompido = true;
            else
                return;
            pedidoFim = agora;
            platform::encerrarPrograma(*id, false);
        } else if (agora - *pedidoFim >= kPrazoForcarFim) {
            platform::encerrarPrograma(*id, true);
        }
    });
    // A transmitter that obeyed the request may leave children that did not:
    // nothing it started outlives a stop or the limit.
    if (pedidoFim) platform::encerrarRestantes(*id);
    erro.Ler();
    r.ultimaLinhaErro = erro.UltimaLinha();
    return r;
}

bool ExecutarEAguardar(const std::string& programa, const std::string& parametros, const std::string& /*verbo*/,
                       int /*mostrar*/, const std::string& diretorio, const std::function<bool()>& interromper) {
    return ExecutarComLimite(programa, parametros, diretorio, interromper, std::nullopt).iniciou;
}

}  // namespace transmissao
