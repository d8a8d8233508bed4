// The main window under Qt's offscreen platform, driven as an operator
// would: what it shows after start-up, changes made by a worker, the
// shortcuts, the switches, the button and closing.
#include "window/JanelaPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <regex>
#include <thread>

#include "app/ConexaoBancos.h"
#include "startup/Inicio.h"
#include "errorreport/AplicacaoProtegida.h"
#include "initialload/CargaInicial.h"
#include "db/Statement.h"
#include "support/EventosQt.h"
#include "support/ProgramaTeste.h"
#include "support/VariavelAmbiente.h"
#include "sync/CicloSincronizacao.h"
#include "sync/ExecutarSincronizacao.h"
#include "update/Conexao.h"
#include "window/DialogosJanela.h"
#include "window/AvisoAtualizandoJanela.h"
#include "window/JanelaAtualizando.h"
#include "window/IndicadorOcupado.h"
#include "startup/SequenciaInicio.h"

namespace {

using sincronizacao::CicloSincronizacao;

QApplication* aplicacao() {
    static int argc = 1;
    static char nome[] = "window_tests";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program makes it: errors escaping an event go to the report.
    // Never destroyed: at exit Qt's own globals may already be gone.
    static auto* a = new relatorioerro::AplicacaoProtegida<QApplication>(argc, argv);
    return a;
}

bool Esperar(const std::function<bool()>& condicao, int limiteMs = 60000) {
    return testsupport::EsperarComEventos(condicao, limiteMs);
}

QColor CorDoTexto(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

// A window over a stand-in installation after an interactive start-up.
class JanelaTest : public testing::Test {
protected:
    void SetUp() override {
        aplicacao();
        testsupport::InstalarTransmissorLocal(programa.pasta());
        janela = std::make_unique<janela::JanelaPrincipal>(p);
        inicio::FormCreate(p, {});
        ciclo = std::make_unique<CicloSincronizacao>(p, sincronizacao::Intervalos{600000, 600000});
        janela->DefinirCiclo(ciclo.get());
        janela->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        ciclo.reset();
        janela.reset();
    }

    void tecla(QWidget* alvo, Qt::Key k, Qt::KeyboardModifiers m, const QString& texto = {}) {
        QKeyEvent e(QEvent::KeyPress, k, m, texto);
        QApplication::sendEvent(alvo, &e);
    }

    QCheckBox* chave(int i) { return janela->chaves[static_cast<size_t>(i)]; }
    // A click on a switch's box, as the operator makes it.
    void clicar(int i) { QTest::mouseClick(chave(i), Qt::LeftButton, {}, QPoint(8, chave(i)->height() / 2)); }

    testsupport::PastaProgramaTeste programa;
    testsupport::DialogosGravados dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
    std::unique_ptr<janela::JanelaPrincipal> janela;
    std::unique_ptr<CicloSincronizacao> ciclo;
};

TEST_F(JanelaTest, AfterStartUpItShowsTheBrokerTheDatabasesAndAnIdleBody) {
    EXPECT_EQ(janela->windowTitle(), "VELTRAX INTEGRADOR V. 2.00");
    EXPECT_EQ(janela->size(), QSize(650, 400));
    EXPECT_EQ(janela->minimumSize(), janela->maximumSize());  // not resizable
    EXPECT_EQ(janela->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(janela->LCorretora->text().toStdString(), p.tela.LCorretora);
    EXPECT_FALSE(janela->LCorretora->text().isEmpty());
    EXPECT_EQ(janela->LCorretora->font().pixelSize(), 19);
    EXPECT_EQ(CorDoTexto(janela->LCorretora), QColor(Qt::white));
    EXPECT_EQ(janela->LNrSerie->text(), "Número de série: 123456");
    EXPECT_EQ(janela->LCargaInicial->text().toStdString(), p.tela.LCargaInicial);
    EXPECT_EQ(CorDoTexto(janela->LCargaInicial),
              p.tela.LCargaInicial == "OK" ? QColor(0x51, 0xBE, 0xFF) : QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(janela->LBanco->text().toStdString(), programa.bancos().nomeDados);
    EXPECT_EQ(janela->LBancoAnexos->text().toStdString(), programa.bancos().nomeAnexos);
    EXPECT_EQ(janela->LWindows->text().toStdString(), p.tela.LWindows);
    EXPECT_FALSE(janela->LWindows->text().isEmpty());
    // The static labels of the header.
    int azuis = 0;
    for (const QLabel* l : janela->findChildren<QLabel*>())
        if (QStringList{"Carga Inicial:", "S.O:", "Banco:", "Banco Anexos:"}.contains(l->text())) {
            EXPECT_EQ(CorDoTexto(l), QColor(0x51, 0xBE, 0xFF)) << l->text().toStdString();
            ++azuis;
        }
    EXPECT_EQ(azuis, 4);
    EXPECT_TRUE(janela->LStatus->text().isEmpty());
    EXPECT_EQ(janela->FPBEnvia->value(), 0);
    EXPECT_FALSE(janela->JvGIFAnimator->isVisible());
    EXPECT_TRUE(janela->JSBSincronizar->isVisible());
    EXPECT_EQ(janela->JSBSincronizar->text(), "Sincronizar");
    EXPECT_FALSE(janela->btnEnviarTudo->isVisible());
    EXPECT_EQ(janela->btnEnviarTudo->text(), "CARGA INICIAL");
    EXPECT_EQ(janela->btnEnviarTudo->geometry(), janela->JSBSincronizar->geometry());
    EXPECT_FALSE(janela->PTeste->isVisible());
    // The switches: caption, start state, whether they can be changed.
    struct Caso {
        const char* caption;
        bool marcada, habilitada;
    } casos[] = {{"Enviar DADOS", true, true},
                 {"Enviar ANEXOS", true, true},
                 {"Salvar Json", false, true},
                 {"Modo de TESTE", false, true},
                 {"Marcar registros como processados", true, false},
                 {"Enviar JSONs para ambiente de teste (DEV)", true, false},
                 {"Enviar ANEXOS para o ambiente de teste (DEV)", true, false}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chave(i)->text(), casos[i].caption);
        EXPECT_EQ(chave(i)->isChecked(), casos[i].marcada) << casos[i].caption;
        EXPECT_EQ(chave(i)->isEnabled(), casos[i].habilitada) << casos[i].caption;
    }
}

TEST_F(JanelaTest, ChangesFromAWorkerThreadAppearInTheOrderMade) {
    std::vector<QString> vistos;
    auto desenhar = p.aoMudarTela;
    p.aoMudarTela = [&] {
        desenhar();
        vistos.push_back(janela->LStatus->text());
    };
    std::thread trabalhador([this] {
        for (int i = 1; i <= 200; ++i)
            p.MudarTela([i](app::TelaPrincipal& t) {
                t.LStatus = "Gerando arquivo " + std::to_string(i) + " de 200";
                t.FPBEnvia.maximo = 200;
                t.FPBEnvia.posicao = i;
            });
    });
    trabalhador.join();
    ASSERT_TRUE(Esperar([&] { return vistos.size() == 200; }));
    for (int i = 1; i <= 200; ++i)
        EXPECT_EQ(vistos[static_cast<size_t>(i - 1)].toStdString(), "Gerando arquivo " + std::to_string(i) + " de 200");
    EXPECT_EQ(janela->FPBEnvia->maximum(), 200);
    EXPECT_EQ(janela->FPBEnvia->value(), 200);
    p.aoMudarTela = desenhar;
}

TEST_F(JanelaTest, ShortcutsNeedExactlyCtrlAndWorkWhateverHasTheFocus) {
    p.MudarTela([](app::TelaPrincipal& t) { t.PTeste = true; });
    chave(2)->setFocus();  // a control of the panel has the focus: the window still sees the keys
    p.MudarTela([](app::TelaPrincipal& t) { t.PTeste = false; });
    struct Caso {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        QString texto;  // what Caps Lock changes: the text, not the key
        bool painel, sincronizar, cargaInicial;  // visible afterwards
    } casos[] = {
        {"Ctrl+T shows the panel", Qt::Key_T, Qt::ControlModifier, "t", true, true, false},
        {"Ctrl+T with Caps Lock hides it", Qt::Key_T, Qt::ControlModifier, "T", false, true, false},
        {"Ctrl+Shift+T does nothing", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, "T", false, true, false},
        {"Ctrl+Alt+T does nothing", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "t", false, true, false},
        {"T alone does nothing", Qt::Key_T, Qt::NoModifier, "t", false, true, false},
        {"Ctrl+I swaps the buttons", Qt::Key_I, Qt::ControlModifier, "i", false, false, true},
        {"Ctrl+Shift+I does nothing", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, "I", false, false, true},
        {"Ctrl+I again swaps them back", Qt::Key_I, Qt::ControlModifier, "I", false, true, false},
        {"Ctrl+X does nothing", Qt::Key_X, Qt::ControlModifier, "x", false, true, false},
    };
    for (const auto& c : casos) {
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
        tecla(foco, c.tecla, c.modificadores, c.texto);
        QApplication::processEvents();
        EXPECT_EQ(janela->PTeste->isVisible(), c.painel) << c.nome;
        EXPECT_EQ(janela->JSBSincronizar->isVisible(), c.sincronizar) << c.nome;
        EXPECT_EQ(janela->btnEnviarTudo->isVisible(), c.cargaInicial) << c.nome;
    }
}

TEST_F(JanelaTest, TheTestModeSwitchEnablesItsSubOptionsWithoutChangingThem) {
    p.MudarTela([](app::TelaPrincipal& t) { t.PTeste = true; });
    clicar(3);
    EXPECT_TRUE(p.tela.chaves.CBModoTeste());
    for (int i = 4; i < 7; ++i) {
        EXPECT_TRUE(chave(i)->isEnabled());
        EXPECT_TRUE(chave(i)->isChecked());
    }
    clicar(5);
    EXPECT_FALSE(p.tela.chaves.CBTesteJsonDev());
    EXPECT_FALSE(p.tela.chaves.JsonDev());
    clicar(3);
    EXPECT_FALSE(p.tela.chaves.CBModoTeste());
    for (int i = 4; i < 7; ++i) EXPECT_FALSE(chave(i)->isEnabled());
    EXPECT_FALSE(chave(5)->isChecked());  // its state stays as left
}

TEST_F(JanelaTest, ASwitchClickedChangesWhatTheNextRunDoes) {
    {
        db::Connection c;
        c.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        c.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
        c.commit();
    }
    p.MudarTela([](app::TelaPrincipal& t) { t.PTeste = true; });
    clicar(0);  // "Enviar DADOS" off
    EXPECT_FALSE(p.tela.chaves.CBEnviarDados());
    QTest::mouseClick(janela->JSBSincronizar, Qt::LeftButton);
    ASSERT_TRUE(Esperar([&] { return ciclo->TrabalhadorVivo(); }, 5000) || p.EnvioFinalizado);
    ASSERT_TRUE(Esperar([&] { return !ciclo->TrabalhadorVivo(); }));
    EXPECT_EQ(janela->LStatus->text(), "Processo concluído.");
    EXPECT_EQ(p.QtdRegistros, 0);  // the data queue was skipped
    EXPECT_GT(p.QtdAnexos, 0);
    EXPECT_EQ(janela->JSBSincronizar->text(), "Sincronizar");
}

TEST_F(JanelaTest, ClosingIsRefusedWhileARunIsUnderWay) {
    // Idle: the window closes.
    EXPECT_TRUE(janela->close());
    janela->show();

    // A transmitter that takes its time keeps the run under way.
    {
        std::ofstream(programa.pasta() / "Veltrax" / "sendQueue") << "#!/bin/sh\nsleep 2\nrm -f fila/*.json\n";
    }
    QTest::mouseClick(janela->JSBSincronizar, Qt::LeftButton);
    ASSERT_TRUE(Esperar([&] { return janela->JSBSincronizar->text() == "Parar"; }));
    dialogos.respostas = {false};
    EXPECT_FALSE(janela->close());  // No: the run goes on
    ASSERT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.perguntas[0].titulo, "Confirmação");
    EXPECT_EQ(dialogos.perguntas[0].texto,
              "Não é possível fechar com o sincronismo sendo executado.\r\nDeseja parar agora?");
    EXPECT_FALSE(p.PararSolicitado);
    dialogos.respostas = {true};
    EXPECT_FALSE(janela->close());  // Yes: the stop is requested, the window stays
    EXPECT_TRUE(p.PararSolicitado);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->JSBSincronizar->isEnabled());
    EXPECT_FALSE(janela->close());  // the button is disabled: refused without a question
    EXPECT_EQ(dialogos.perguntas.size(), 2u);
    ASSERT_TRUE(Esperar([&] { return janela->LStatus->text() == "Processo interrompido."; }));
    EXPECT_TRUE(janela->close());
}

TEST_F(JanelaTest, TheInitialLoadButtonAsksFirstAndNoDoesNothing) {
    tecla(janela.get(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(janela->btnEnviarTudo->isVisible());
    dialogos.respostas = {false};
    QTest::mouseClick(janela->btnEnviarTudo, Qt::LeftButton);
    ASSERT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.perguntas[0].titulo, "Confirmação");
    EXPECT_EQ(dialogos.perguntas[0].texto, cargainicial::kPerguntaConfirmacao);
    EXPECT_EQ(dialogos.perguntas[0].icone, app::Icone::Pergunta);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->btnEnviarTudo->isVisible());
    db::Statement q(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_SINCRONIZACAO WHERE VERSAO = 'CARGA'");
    q.open();
    q.fetch();
    EXPECT_EQ(q.field(0u).asInt64(), 0);
}

TEST_F(JanelaTest, ClosingIsRefusedWhileAnInitialLoadIsUnderWay) {
    p.CargaInicialEmAndamento = true;
    EXPECT_FALSE(janela->close());  // before the load's run: nothing to stop, no question
    EXPECT_TRUE(dialogos.perguntas.empty());
    p.MudarTela([](app::TelaPrincipal& t) { t.JSBSincronizar.caption = "Parar"; });
    dialogos.respostas = {false};
    EXPECT_FALSE(janela->close());  // during the load's run the operator may stop it
    EXPECT_EQ(dialogos.perguntas.size(), 1u);
    p.CargaInicialEmAndamento = false;
    p.MudarTela([](app::TelaPrincipal& t) { t.JSBSincronizar.caption = "Sincronizar"; });
    EXPECT_TRUE(janela->close());
}

// The reminder when the window opens while the initial load is not
// complete: once, after the window is on the screen; none once complete.
TEST(LembreteCargaInicial, ShownOnceWhilePendingAndNotOnceComplete) {
    aplicacao();
    testsupport::PastaProgramaTeste programa;
    auto marcar = [&](const char* valor) {
        db::Connection d;
        d.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        d.executeImmediate(std::string("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = '") + valor + "'");
        d.commit();
    };
    auto abrir = [&](testsupport::DialogosGravados& dialogos) {
        app::TFPrincipal p{programa.ambiente(dialogos)};
        janela::JanelaPrincipal janela(p);
        janela.DefinirAoMostrar([&p] { return inicio::FormShow(p); });
        inicio::FormCreate(p, {});
        janela.show();
        Esperar([&] { return !dialogos.mensagens.empty(); }, 1000);
        QApplication::processEvents();
        EXPECT_TRUE(janela.isVisible());
    };
    marcar("F");
    testsupport::DialogosGravados pendente;
    abrir(pendente);
    ASSERT_EQ(pendente.mensagens.size(), 1u);
    EXPECT_EQ(pendente.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(pendente.mensagens[0].texto, cargainicial::kMensagemPendente);
    EXPECT_EQ(pendente.mensagens[0].icone, app::Icone::Informacao);

    marcar("T");
    testsupport::DialogosGravados concluida;
    abrir(concluida);
    EXPECT_TRUE(concluida.mensagens.empty());
}

TEST(Dialogos, RealBoxesCarryTheirTitleIconButtonsAndDefault) {
    aplicacao();
    janela::DialogosJanela caixas;
    struct Visto {
        QString titulo, texto;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QMessageBox::StandardButtons botoes;
        QMessageBox::StandardButton padrao = QMessageBox::NoButton;
        QStringList nomes;  // the buttons' texts, in the box's order
    } visto;
    // Reads the box once it is open, then answers with `resposta`.
    auto responder = [&visto](QMessageBox::StandardButton resposta) {
        QTimer::singleShot(50, [&visto, resposta] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(caixa, nullptr);
            visto = {caixa->windowTitle(), caixa->text(), caixa->icon(), caixa->standardButtons(),
                     caixa->standardButton(caixa->defaultButton()), {}};
            for (QAbstractButton* b : caixa->buttons()) visto.nomes << b->text();
            caixa->button(resposta)->click();
        });
    };
    responder(QMessageBox::Ok);
    caixas.Mensagem("Atenção", "Linha um\r\nLinha dois", app::Icone::Atencao);
    EXPECT_EQ(visto.titulo, "Atenção");
    EXPECT_EQ(visto.texto, "Linha um\nLinha dois");
    EXPECT_EQ(visto.icone, QMessageBox::Warning);
    EXPECT_EQ(visto.botoes, QMessageBox::StandardButtons(QMessageBox::Ok));

    responder(QMessageBox::Yes);
    EXPECT_TRUE(caixas.Perguntar("Confirmação", "Parar?", app::Icone::Pergunta, true));
    EXPECT_EQ(visto.icone, QMessageBox::Question);
    EXPECT_EQ(visto.botoes, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(visto.padrao, QMessageBox::No);
    visto.nomes.sort();
    EXPECT_EQ(visto.nomes, QStringList({"&Não", "&Sim"}));
    responder(QMessageBox::No);
    EXPECT_FALSE(caixas.Perguntar("Confirmação", "Parar?", app::Icone::Pergunta, false));
    EXPECT_EQ(visto.padrao, QMessageBox::Yes);
}

TEST(Dialogos, ThePromptGivesWhatWasTypedOrOnCancelThePrefilledText) {
    aplicacao();
    janela::DialogosJanela caixas;
    auto responder = [](const QString& texto, bool ok) {
        QTimer::singleShot(50, [texto, ok] {
            auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(caixa, nullptr);
            EXPECT_EQ(caixa->windowTitle(), "Proxy");
            EXPECT_EQ(caixa->labelText(), "Servidor:");
            EXPECT_EQ(caixa->textValue(), "proxy.local");
            EXPECT_EQ(caixa->okButtonText(), "OK");
            EXPECT_EQ(caixa->cancelButtonText(), "Cancelar");
            caixa->setTextValue(texto);
            ok ? caixa->accept() : caixa->reject();
        });
    };
    responder("10.0.0.1", true);
    EXPECT_EQ(caixas.PerguntarTexto("Proxy", "Servidor:", "proxy.local"), "10.0.0.1");
    responder("descartado", false);
    EXPECT_EQ(caixas.PerguntarTexto("Proxy", "Servidor:", "proxy.local"), "proxy.local");
}

// With a window, the proxy prompts offer the environment's proxy, value by
// value; what the operator changes is what is used.
TEST(Dialogos, TheProxyPromptsOfferTheEnvironmentsProxy) {
    aplicacao();
    testsupport::PastaProgramaTeste programa;
    testsupport::DialogosGravados gravados;
    janela::DialogosJanela caixas;
    app::Ambiente ambiente = programa.ambiente(gravados);
    ambiente.dialogos = &caixas;
    app::TFPrincipal p{ambiente};
    testsupport::VariavelAmbiente proxy("https_proxy", "http://ana:s3nha@proxy.corretora:3128");
    std::vector<std::string> vistos;
    QTimer responder;
    QObject::connect(&responder, &QTimer::timeout, [&vistos] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* pergunta = qobject_cast<QMessageBox*>(modal)) {
            vistos.push_back(pergunta->windowTitle().toStdString());
            pergunta->button(QMessageBox::Yes)->click();
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            vistos.push_back(prompt->labelText().toStdString() + "=" + prompt->textValue().toStdString());
            if (prompt->labelText() == "Proxy: Usuario") prompt->setTextValue("bia");
            prompt->accept();
        }
    });
    responder.start(20);
    atualizacao::ConfigurarProxy(p);
    responder.stop();
    EXPECT_EQ(vistos, (std::vector<std::string>{"Confirmação", "Proxy: HOST=proxy.corretora", "Proxy: Porta=3128",
                                                "Proxy: Usuario=ana", "Proxy: Senha=s3nha"}));
    EXPECT_EQ(p.IdHTTP.proxy.servidor, "proxy.corretora");
    EXPECT_EQ(p.IdHTTP.proxy.porta, 3128);
    EXPECT_EQ(p.IdHTTP.proxy.usuario, "bia");
    EXPECT_EQ(p.IdHTTP.proxy.senha, "s3nha");
}

TEST(JanelaAtualizando, ABorderlessBlueNoticeOnTopWithItsTextAndTheBusyIndicator) {
    aplicacao();
    janela::JanelaAtualizando aviso;
    aviso.show();
    QApplication::processEvents();
    EXPECT_EQ(aviso.size(), QSize(450, 130));
    EXPECT_TRUE(aviso.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(aviso.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(aviso.palette().color(QPalette::Window), QColor(0x00, 0x8A, 0xDE));
    auto* texto = aviso.findChild<QLabel*>();
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->text(), "Atualizando sistema... aguarde");
    EXPECT_EQ(texto->palette().color(QPalette::WindowText), QColor(Qt::white));
    auto* indicador = aviso.findChild<janela::IndicadorOcupado*>();
    ASSERT_NE(indicador, nullptr);
    EXPECT_TRUE(indicador->isVisible());
}

// The notice of a download: on the screen, painted, as soon as it exists
// (the download blocks the event loop), and gone with it.
TEST(JanelaAtualizando, TheDownloadNoticeIsShownWhileItExists) {
    aplicacao();
    auto aviso = janela::CriarAvisoAtualizandoJanela()();
    auto* janelaAviso = dynamic_cast<janela::AvisoAtualizandoJanela*>(aviso.get());
    ASSERT_NE(janelaAviso, nullptr);
    const janela::JanelaAtualizando& janela = janelaAviso->janela();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.findChild<QLabel*>()->text(), "Atualizando sistema... aguarde");
    aviso.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<janela::JanelaAtualizando*>(w));
}

TEST(IndicadorOcupado, TurnsOnlyWhileShown) {
    aplicacao();
    QWidget pai;
    auto* indicador = new janela::IndicadorOcupado(&pai, Qt::blue);
    pai.show();
    const int antes = indicador->passo();
    QTest::qWait(300);
    EXPECT_NE(indicador->passo(), antes);
    indicador->hide();
    const int parado = indicador->passo();
    QTest::qWait(300);
    EXPECT_EQ(indicador->passo(), parado);
}

// The reports the handler wrote into a program folder's "logs".
std::vector<std::filesystem::path> Relatorios(const std::filesystem::path& pasta) {
    std::vector<std::filesystem::path> r;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pasta / "logs", ec)) r.push_back(e.path());
    return r;
}

// The window after a failed start-up: what was read is shown, the status
// line says start-up did not complete, the operator saw the error and the
// report in a box, and "Sincronizar" refuses with its reason (never
// "Processo concluído.").
TEST(ErroNaoTratado, AStartUpStepThatFailsLeavesOneReportAndAShownWindowWithoutTheLaterSteps) {
    aplicacao();
    testsupport::PastaProgramaTeste programa;
    {
        db::Connection d;
        d.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        d.executeImmediate("DROP TABLE LUMETRA");
        d.commit();
    }
    relatorioerro::InstalarTratadorErros({programa.pastaComBarra(), "VELTRAX Integrador", "/opt/VELTRAX_Integrador"});
    testsupport::DialogosGravados dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
    janela::JanelaPrincipal janela(p);
    EXPECT_FALSE(app::IniciarComRelatorio(p, {}));
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.isVisible());
    // The steps before the broker's data ran; that step and the later ones did not.
    EXPECT_EQ(janela.windowTitle(), "VELTRAX INTEGRADOR V. 2.00");
    EXPECT_TRUE(p.SecaoSincronizacao != nullptr);
    EXPECT_TRUE(janela.LCorretora->text().isEmpty());
    EXPECT_TRUE(p.GNumSer.empty());
    const auto relatorios = Relatorios(programa.pasta());
    ASSERT_EQ(relatorios.size(), 1u);
    const std::string texto = testsupport::readFile(relatorios[0]);
    EXPECT_NE(texto.find(" Aplicação: VELTRAX Integrador\r\n Arquivo: /opt/VELTRAX_Integrador\r\n"), std::string::npos)
        << texto;
    EXPECT_NE(texto.find("LUMETRA"), std::string::npos) << texto;
    EXPECT_EQ(janela.LStatus->text().toStdString(), app::kStatusInicioIncompleto);
    EXPECT_EQ(janela.LBanco->text().toStdString(), programa.bancos().nomeDados);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Erro);
    EXPECT_EQ(dialogos.mensagens[0].texto.rfind("A inicialização do Integrador não foi concluída.\r\n", 0), 0u);
    EXPECT_NE(dialogos.mensagens[0].texto.find("LUMETRA"), std::string::npos) << dialogos.mensagens[0].texto;
    EXPECT_NE(dialogos.mensagens[0].texto.find("\r\nRelatório de erro: " + relatorios[0].string()), std::string::npos)
        << dialogos.mensagens[0].texto;

    CicloSincronizacao ciclo(p, {600000, 600000});
    janela.DefinirCiclo(&ciclo);
    QTest::mouseClick(janela.JSBSincronizar, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(ciclo.TrabalhadorVivo());
    EXPECT_FALSE(ciclo.TSincronizar.isActive());
    EXPECT_EQ(janela.LStatus->text().toStdString(), sincronizacao::kLogSemInicializacao);
    ASSERT_EQ(dialogos.mensagens.size(), 2u);
    EXPECT_EQ(dialogos.mensagens[1].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[1].texto, sincronizacao::kLogSemInicializacao);
    const auto logs = programa.arquivosLog();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(testsupport::readFile(logs[0]).find(sincronizacao::kLogSemInicializacao), std::string::npos);
    relatorioerro::RemoverTratadorErros();
}

TEST(ErroNaoTratado, AnErrorEscapingAnEventIsReportedAndTheLoopGoesOn) {
    aplicacao();
    testsupport::TempDir pasta;
    relatorioerro::InstalarTratadorErros({pasta.path().string() + "/", "VELTRAX Integrador", "/opt/x"});
    bool seguinte = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("falha no temporizador"); });
    QTimer::singleShot(20, [&seguinte] { seguinte = true; });
    ASSERT_TRUE(Esperar([&] { return seguinte; }, 5000)) << "the event loop did not go on";
    const auto relatorios = Relatorios(pasta.path());
    ASSERT_EQ(relatorios.size(), 1u);
    const std::string texto = testsupport::readFile(relatorios[0]);
    EXPECT_NE(texto.find("\r\nException class: std::runtime_error\r\nException message: falha no temporizador.\r\n"),
              std::string::npos)
        << texto;
    EXPECT_TRUE(std::regex_search(texto, std::regex("Exception address: [0-9A-F]{16}\r\n")));
    EXPECT_EQ(texto.find("Exception address: 0000000000000000"), std::string::npos) << texto;
    relatorioerro::RemoverTratadorErros();
}

}  // namespace
