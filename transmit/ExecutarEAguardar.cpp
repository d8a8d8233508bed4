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
    void receber(char c) {
        if (c == '\n' || c == '\r') {
            if (!linhaAtual_.empty()) ultima_ = std::move(linhaAtual_);
            linhaAtual_.clear();
        } else if (linhaAtual_.size() < kTamanhoMaximoLinha) {
            linhaAtual_ += c;
        }
    }
    int fd_;
    std::string linhaAtual_, ultima_;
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
