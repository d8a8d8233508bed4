#pragma once
// Makes one document at a time durable on a thread of its own, so that the
// queue walk reads and builds the next entry while the disk synchronises.
// The walk hands a document over, goes on with the next entry, and waits for
// the document before it commits the document's mark.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace exportacao {

// A document ready to be written: its file name and its whole text.
struct DocumentoPronto {
    std::string nome;
    std::string conteudo;
    bool copiarParaJson = false;  // written to the json folder first
};

class GravadorDocumentos {
public:
    // Folders with trailing '/', as in ContextoExportacao.
    GravadorDocumentos(std::string pastaFila, std::string pastaJson);
    // Waits for the document in hand (so that nothing is left half-done
    // when the walk leaves by an error), then ends the thread.
    ~GravadorDocumentos();
    GravadorDocumentos(const GravadorDocumentos&) = delete;
    GravadorDocumentos& operator=(const GravadorDocumentos&) = delete;

    // Starts writing `documento` (as GravarArquivoDocumento does) and returns
    // at once. The previous document must have been waited for.
    void Iniciar(DocumentoPronto documento);

    // Waits until the document started last is on disk, name included;
    // throws the error that prevented it (std::runtime_error).
    void Aguardar();

private:
    void executar();

    const std::string pastaFila_, pastaJson_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    DocumentoPronto documento_;
    bool emMaos_ = false;    // a document handed over and not yet waited for
    bool gravando_ = false;  // the thread has it
    bool encerrar_ = false;
    std::exception_ptr erro_;
    std::thread thread_;  // started with the first document
};

}  // namespace exportacao
