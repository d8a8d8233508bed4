#include "export/GravadorDocumentos.h"

#include <stdexcept>
#include <utility>

#include "export/ArquivoDocumento.h"

namespace exportacao {

GravadorDocumentos::GravadorDocumentos(std::string pastaFila, std::string pastaJson)
    : pastaFila_(std::move(pastaFila)), pastaJson_(std::move(pastaJson)) {}

GravadorDocumentos::~GravadorDocumentos() {
    {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [this] { return !gravando_; });
        encerrar_ = true;
    }
    mudou_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void GravadorDocumentos::Iniciar(DocumentoPronto documento) {
    // Started before the document is handed over: a thread that cannot start
    // leaves nothing to wait for.
    if (!thread_.joinable()) thread_ = std::thread([this] { executar(); });
    {
        std::lock_guard trava(mutex_);
        if (emMaos_) throw std::logic_error("GravadorDocumentos: previous document not waited for");
        documento_ = std::move(documento);
        emMaos_ = gravando_ = true;
        erro_ = nullptr;
    }
    mudou_.notify_all();
}

void GravadorDocumentos::Aguardar() {
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [this] { return !gravando_; });
    emMaos_ = false;
    if (erro_) std::rethrow_exception(std::exchange(erro_, nullptr));
}

void GravadorDocumentos::executar() {
    std::unique_lock trava(mutex_);
    for (;;) {
        mudou_.wait(trava, [this] { return gravando_ || encerrar_; });
        if (!gravando_) return;
        const DocumentoPronto documento = std::move(documento_);
        trava.unlock();
        std::exception_ptr erro;
        try {
            if (documento.copiarParaJson) GravarArquivoDocumento(pastaJson_, documento.nome, documento.conteudo);
            GravarArquivoDocumento(pastaFila_, documento.nome, documento.conteudo);
        } catch (...) {
            erro = std::current_exception();
        }
        trava.lock();
        erro_ = erro;
        gravando_ = false;
        mudou_.notify_all();
    }
}

}  // namespace exportacao
