#include "errorreport/TExceptionDialog.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "errorreport/EnderecoLancamento.h"
#include "platform/Segredos.h"
#include "platform/ArquivoInteiro.h"
#include "platform/Arquivos.h"
#include "platform/HoraLocal.h"

namespace relatorioerro {
namespace {

const std::string kSeparador(78, '-');

std::string NomeDemangled(const std::type_info* tipo) {
    if (!tipo) return {};
    int estado = 0;
    std::unique_ptr<char, decltype(&std::free)> nome(abi::__cxa_demangle(tipo->name(), nullptr, nullptr, &estado),
                                                     &std::free);
    return estado == 0 && nome ? std::string(nome.get()) : std::string(tipo->name());
}

// Messages come from anywhere (system calls, libraries, database servers);
// text that is not UTF-8 is taken as Latin-1 so the report stays UTF-8.
std::string EmUtf8(const std::string& texto) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result becomes a QString.
    const QString decodificado = utf8(QByteArrayView(texto.data(), static_cast<qsizetype>(texto.size())));
    if (!utf8.hasError()) return texto;
    return QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size())).toStdString();
}

// Line breaks inside a message become CR LF like the report's own; those at
// its end are dropped, so the full stop follows the text.
std::string LinhasCrLf(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            r += "\r\n";
        } else {
            r += texto[i];
        }
    }
    while (r.size() >= 2 && r.compare(r.size() - 2, 2, "\r\n") == 0) r.resize(r.size() - 2);
    return r;
}

std::string ComPontoFinal(std::string texto) {
    if (!texto.empty() && texto.back() != '.') texto += '.';
    return texto;
}

std::string Endereco(const void* endereco) {
    char texto[2 * sizeof(void*) + 1];
    std::snprintf(texto, sizeof texto, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<std::uintptr_t>(endereco));
    return texto;
}

// The system locale's short date and long time of `quando`.
std::string DataHora(std::chrono::system_clock::time_point quando) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(quando.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QLocale sistema = QLocale::system();
    return (sistema.toString(local.date(), QLocale::ShortFormat) + " " +
            sistema.toString(local.time(), QLocale::LongFormat))
        .toStdString();
}

}  // namespace

DescricaoErro DescreverErro(const std::exception_ptr& erro) {
    DescricaoErro d;
    if (!erro) return d;
    d.endereco = EnderecoLancamento(erro);
    // Rethrown here only to be looked at: std::rethrow_exception does not go
    // through __cxa_throw, so the address noted for the error stays.
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        d.classe = NomeDemangled(abi::__cxa_current_exception_type());
        const char* mensagem = e.what();
        d.mensagem = mensagem ? mensagem : "";
    } catch (...) {
        d.classe = NomeDemangled(abi::__cxa_current_exception_type());
    }
    return d;
}

TExceptionDialog::TExceptionDialog(DadosPrograma programa, Relogio relogio)
    : programa_(std::move(programa)), relogio_(std::move(relogio)) {
    if (!relogio_) relogio_ = [] { return std::chrono::system_clock::now(); };
}

void TExceptionDialog::MontarRelatorio(const DescricaoErro& erro) {
    linhas_.clear();
    linhas_.push_back(kSeparador);
    linhas_.push_back("Um log de erro com informações técnicas foi gerado em " + DataHora(relogio_()) + ".");
    linhas_.push_back(
        "Por favor, envie este log para a Lumetra para que possamos ver o que pode ter gerado este problema.");
    linhas_.push_back(" Aplicação: " + programa_.tituloAplicacao);
    linhas_.push_back(" Arquivo: " + programa_.executavel);
    linhas_.push_back(kSeparador);
    linhas_.push_back("Exception class: " + erro.classe);
    // A URL quoted by the error keeps its user, never its password.
    linhas_.push_back("Exception message: " +
                      (erro.mensagem ? ComPontoFinal(LinhasCrLf(platform::OcultarSenhasUrl(EmUtf8(*erro.mensagem)))) : ""));
    linhas_.push_back("Exception address: " + Endereco(erro.endereco));
    linhas_.push_back(kSeparador);
}

std::string TExceptionDialog::Texto() const {
    std::string texto;
    for (const auto& linha : linhas_) texto += linha + "\r\n";
    return texto;
}

int TExceptionDialog::GravarRelatorio(std::string& caminho) const {
    const std::string pasta = programa_.pastaPrograma + "logs/";
    const std::string nome = NomeArquivo(relogio_());
    caminho = pasta + nome;
    // A report dropped for want of its folder helps nobody. It may name the
    // broker's data: the folder made here is its owner's alone.
    if (const int erro = platform::criarPastaPrivada(pasta); erro != 0 && erro != EEXIST) return erro;
    return platform::gravarArquivoInteiro(pasta, nome, Texto(), platform::Durabilidade::SemSincronizar);
}

std::string TExceptionDialog::NomeArquivo(std::chrono::system_clock::time_point quando) {
    const std::time_t t = std::chrono::system_clock::to_time_t(quando);
    const std::tm local = platform::horaLocal(t);
    char nome[64];
    std::strftime(nome, sizeof nome, "log-erro-%d-%m-%Y_%H-%M-%S.log", &local);
    return nome;
}

}  // namespace relatorioerro
