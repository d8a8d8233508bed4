#pragma once
// An HTTPS server on loopback whose certificate nobody trusts (self-signed,
// made for the test): `openssl s_server -www`. A client that verifies the
// certificate must refuse to talk to it.
#include <QProcess>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

class ServidorTlsNaoConfiavel {
public:
    ServidorTlsNaoConfiavel();  // starts it; see disponivel()
    ~ServidorTlsNaoConfiavel();
    ServidorTlsNaoConfiavel(const ServidorTlsNaoConfiavel&) = delete;
    ServidorTlsNaoConfiavel& operator=(const ServidorTlsNaoConfiavel&) = delete;

    // Empty when the server runs; otherwise why it does not (for a skip).
    const std::string& falha() const { return falha_; }
    // "https://127.0.0.1:<port>"
    std::string endereco() const { return "https://127.0.0.1:" + std::to_string(porta_); }

private:
    TempDir pasta_;
    QProcess servidor_;
    int porta_ = 0;
    std::string falha_;
};

// Runs a command to its end, its output discarded: its exit code, -1 when
// it could not run or crashed.
int ExecutarComando(const QString& programa, const QStringList& argumentos);

}  // namespace testsupport
