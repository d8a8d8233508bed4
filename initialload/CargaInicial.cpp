#include "initialload/CargaInicial.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>

#include "app/DadosCorretora.h"
#include "app/TFPrincipal.h"
#include "app/ThreadJanela.h"
#include "app/LimiteBanco.h"
#include "db/CallWatch.h"
#include "db/Statement.h"
#include "errorreport/TratadorErros.h"
#include "initialload/DocumentosCarga.h"
#include "initialload/RegistroCarga.h"
#include "initialload/VerificarCargaInicial.h"
#include "sync/Contextos.h"
#include "sync/ExecutarSincronizacao.h"
#include "transmit/PastaVazia.h"

namespace cargainicial {
namespace {

bool comEventos() { return QCoreApplication::instance() && app::NaThreadJanela(); }

// Lets the window process its pending events once.
void processarEventos() {
    if (comEventos()) QCoreApplication::processEvents();
}

// Waits `duracao` while the window goes on processing its events (an end of
// the process asked for meanwhile cuts the wait short).
void esperar(std::chrono::milliseconds duracao) {
    if (!comEventos()) {
        std::this_thread::sleep_for(duracao);
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(duracao, &laco, &QEventLoop::quit);
    laco.exec();
}

void gravarLog(app::TFPrincipal& p, const std::string& texto) {
    try {
        p.GravarLog(texto);
    } catch (const std::exception&) {
        // The message itself still reaches the operator.
    }
}

// A message of the load. `jaNoLog`: the caller has written it to the run log.
void mostrar(app::TFPrincipal& p, const OpcoesCarga& opcoes, const char* titulo, const std::string& texto,
             app::Icone icone, bool jaNoLog = false) {
    // After an end request nobody is to wait for a box: the run log keeps it.
    const bool semCaixa = p.EncerramentoSolicitado();
    if ((opcoes.mensagensNoLog || semCaixa) && !jaNoLog) gravarLog(p, texto);
    if (!semCaixa) p.dialogos().Mensagem(titulo, texto, icone);
}

void encerrarSeSolicitado(app::TFPrincipal& p) {
    if (p.EncerramentoSolicitado()) p.EncerrarAplicacao();
}

// A synchronisation under way on the worker shares the database connections
// and the queue folder with the load: it is asked to stop, as "Parar" does,
// and the load waits for its end.
void aguardarSincronizacaoDoTrabalhador(app::TFPrincipal& p) {
    if (p.EnvioFinalizado) return;
    p.MudarTela([](app::TelaPrincipal& t) { t.JSBSincronizar.habilitado = false; });
    if (p.objetosTemporarios) p.objetosTemporarios->SolicitarLiberacao();
    p.PararSolicitado = true;
    while (!p.EnvioFinalizado) esperar(std::chrono::milliseconds(50));
}

ContextoDocumentosCarga contextoDocumentos(app::TFPrincipal& p) {
    ContextoDocumentosCarga c;
    c.banco = &p.IBDBanco;
    c.versao = p.GVersao;
    c.numSer = p.GNumSer;
    c.pastaFila = p.pastas.PastaFila;
    c.pastaJson = p.pastas.PastaJson;
    c.enviarArquivosFila = [&p] { return sincronizacao::EnviarArquivosFila(p); };
    c.gravarLog = [&p](const std::string& m) { p.GravarLog(m); };
    return c;
}

void status(app::TFPrincipal& p, const char* texto) {
    p.MudarTela([texto](app::TelaPrincipal& t) { t.LStatus = texto; });
}

void faseEspera(app::TFPrincipal& p) {
    const int segundos = DuracaoEsperaSegundos(std::getenv(kVariavelEspera));
    p.MudarTela([segundos](app::TelaPrincipal& t) {
        t.LStatus = kStatusEspera;
        if (segundos > 0) t.FPBEnvia.maximo = segundos;
    });
    for (int i = 1; i <= segundos; ++i) {
        p.MudarTela([i](app::TelaPrincipal& t) { t.FPBEnvia.posicao = i; });
        esperar(std::chrono::seconds(1));
        encerrarSeSolicitado(p);
    }
}

// Runs both stored procedures of one database. The first drops the entries
// still pending, the second queues every row again: both are committed
// together, so that a failure of the second leaves the first undone. On
// failure the error reaches the caller with the text of the step's code.
void executarProcedimentos(db::Connection& banco, const char* erroPrepara, const char* erroEnvia) {
    const char* erro = erroPrepara;
    try {
        const db::LongerCallLimit limite(app::LimiteProcedimentosCarga());
        {
            db::Statement prepara(banco, "EXECUTE PROCEDURE VELTRAX_PREPARA_CARGA_INICIAL");
            prepara.execute();
        }
        erro = erroEnvia;
        {
            db::Statement envia(banco, "EXECUTE PROCEDURE VELTRAX_ENVIA_TUDO");
            envia.execute();
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(erro + std::string(e.what()));
    }
}

// Undoes what the connection's transaction holds; a lost connection has
// nothing left to undo.
void desfazer(db::Connection& banco) {
    try {
        banco.rollbackRetaining();
    } catch (const std::exception&) {
    }
}

// Prepares the load in the databases: the completion flag cleared (its own
// commit), the attachments database (its own transaction), then the data
// database's procedures and the "CARGA" row with both queues' maxima in one
// transaction, so that no interruption can
// leave a prepared data database without the row that says what the load
// holds. Each database only when its switch is on; the row always. On
// failure the step's code and the error's message are shown and written to
// the run log, the failed database is as it was, and the result is false.
bool prepararBancos(app::TFPrincipal& p, const OpcoesCarga& opcoes) {
    db::Connection* emUso = nullptr;
    try {
        // An earlier load's completion says nothing about this one.
        try {
            DesmarcarCargaInicial(p.IBDBanco);
        } catch (const std::exception& e) {
            desfazer(p.IBDBanco);
            throw std::runtime_error(kErroPCI01 + std::string(e.what()));
        }
        if (p.tela.chaves.CBEnviarAnexos()) {
            status(p, kStatusAnexos);
            processarEventos();
            emUso = &p.IBDAnexos;
            executarProcedimentos(p.IBDAnexos, kErroPCI03, kErroPCI04);
            p.IBDAnexos.commitRetaining();
        }
        emUso = &p.IBDBanco;
        if (p.tela.chaves.CBEnviarDados()) {
            status(p, kStatusDados);
            processarEventos();
            executarProcedimentos(p.IBDBanco, kErroPCI01, kErroPCI02);
        }
        try {
            InserirLinhaCarga(p.IBDBanco, MaiorCodigoFila(p.IBDBanco), MaiorCodigoFila(p.IBDAnexos));
            p.IBDBanco.commitRetaining();
        } catch (const std::exception& e) {
            // Reported as the data database's second step, whose work it undoes.
            throw std::runtime_error(kErroPCI02 + std::string(e.what()));
        }
        return true;
    } catch (const std::exception& e) {
        if (emUso) desfazer(*emUso);
        const std::string texto = e.what();
        gravarLog(p, texto);
        mostrar(p, opcoes, "Erro", texto, app::Icone::Erro, true);
        return false;
    }
}

// Documents still in the queue folder belong to entries already marked
// sent: they are handed to the transmitter, never deleted. True once the
// folder is empty.
bool entregarDocumentosEmEspera(app::TFPrincipal& p) {
    if (transmissao::PastaVazia(p.pastas.PastaFila)) return true;
    sincronizacao::EnviarArquivosFila(p);
    return transmissao::PastaVazia(p.pastas.PastaFila);
}

// Marks the load as under way for its lifetime (window thread only).
class CargaEmAndamento {
public:
    explicit CargaEmAndamento(app::TFPrincipal& p) : p_(p) { p_.CargaInicialEmAndamento = true; }
    ~CargaEmAndamento() { p_.CargaInicialEmAndamento = false; }
    CargaEmAndamento(const CargaEmAndamento&) = delete;
    CargaEmAndamento& operator=(const CargaEmAndamento&) = delete;

private:
    app::TFPrincipal& p_;
};

}  // namespace

int DuracaoEsperaSegundos(const char* valor) {
    if (!valor || !*valor) return kEsperaPadraoSegundos;
    std::int64_t segundos = 0;
    for (const char* c = valor; *c; ++c) {
        if (*c < '0' || *c > '9') return kEsperaPadraoSegundos;
        segundos = segundos * 10 + (*c - '0');
        if (segundos > std::numeric_limits<int>::max()) return kEsperaPadraoSegundos;
    }
    return static_cast<int>(segundos);
}

void btnEnviarTudoClick(app::TFPrincipal& p) {
    if (p.ModoAutomatico || p.CargaInicialEmAndamento) return;
    if (!p.dialogos().Perguntar("Confirmação", kPerguntaConfirmacao, app::Icone::Pergunta, false)) return;
    ExecutarCargaInicial(p);
}

void ExecutarCargaInicial(app::TFPrincipal& p, const OpcoesCarga& opcoes) {
    // Reached again from an event processed while a load waits: one at a time.
    if (p.CargaInicialEmAndamento) return;
    if (!p.SecaoSincronizacao || !p.objetosTemporarios) {
        gravarLog(p, kLogSemInicializacao);
        mostrar(p, opcoes, "Erro", kLogSemInicializacao, app::Icone::Erro, true);
        return;
    }
    CargaEmAndamento emAndamento(p);
    aguardarSincronizacaoDoTrabalhador(p);
    encerrarSeSolicitado(p);

    p.ReiniciarEstadoExecucao();

    app::CarregarDadosCorretora(p);
    if (!entregarDocumentosEmEspera(p)) {
        mostrar(p, opcoes, "Erro", kMensagemDocumentosEmEspera + p.pastas.PastaFila, app::Icone::Erro);
        return;
    }
    ContextoDocumentosCarga documentos = contextoDocumentos(p);
    if (!EnviarJsonCorretora(documentos, p.tela.chaves.CBSalvarJson())) {
        mostrar(p, opcoes, "Erro", kMensagemCorretora, app::Icone::Erro);
        return;
    }
    p.objetosTemporarios->LiberarObjetosTemporarios();
    encerrarSeSolicitado(p);
    faseEspera(p);
    EnviarJsonUsuarios(documentos, p.tela.chaves.CBSalvarJson());
    encerrarSeSolicitado(p);

    p.MudarTela([](app::TelaPrincipal& t) {
        t.JvGIFAnimator = true;
        t.btnEnviarTudo.visivel = false;
        t.JSBSincronizar.visivel = true;
        t.JSBSincronizar.habilitado = false;
    });
    if (!prepararBancos(p, opcoes)) return;
    app::CarregarDadosCorretora(p);
    p.MudarTela([](app::TelaPrincipal& t) { t.JSBSincronizar.habilitado = true; });

    try {
        // The stop that ended a worker run does not stop this one; an end of
        // the process asked for does.
        if (!p.EncerramentoSolicitado()) p.PararSolicitado = false;
        sincronizacao::ExecutarSincronizacao(p);
        if (CargaInicialConcluida(p))
            mostrar(p, opcoes, "Informação", kMensagemSucesso, app::Icone::Informacao);
        else
            mostrar(p, opcoes, "Atenção", kMensagemPendente, app::Icone::Atencao);
    } catch (...) {
        relatorioerro::TratarErroNaoTratado(std::current_exception());
    }
    p.EncerrarAplicacao(0);
}

}  // namespace cargainicial
