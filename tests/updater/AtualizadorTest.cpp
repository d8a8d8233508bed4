// The updater as a real process without a display, in a program folder with
// a stand-in integrator (a copy of /bin/sleep at the program file's path).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "platform/CaminhoUtf8.h"
#include "support/NomesNoDisco.h"
#include "support/VariavelAmbiente.h"
#include "updater/Atualizacao.h"
#include "updater/ProcessosTeste.h"

namespace {

using namespace testeatualizador;
using testsupport::readFile;
using testsupport::writeFile;

// A program folder holding the updater, the installed program file (a copy
// of /bin/sleep, so that it can run) and a downloaded new version.
class Instalacao {
public:
    explicit Instalacao(const std::string& prefixo = "veltrax-atualizador") : dir(prefixo) {
        fs::copy_file(VELTRAX_ATUALIZADOR_EXE, atualizador());
        fs::copy_file("/bin/sleep", programa());
        conteudoAntigo = readFile(programa());
        writeFile(novo(), conteudoNovo);
        fs::permissions(novo(), fs::perms::owner_all);  // as the integrator writes it
    }
    fs::path atualizador() const { return dir / "VELTRAX_Atualizador"; }
    fs::path programa() const { return dir / "VELTRAX_Integrador"; }
    fs::path antigo() const { return dir / "VELTRAX_Integrador.old"; }
    fs::path novo() const { return dir / "VELTRAX_IntegradorV2.10"; }
    fs::path log() const { return dir / "Veltrax" / "logs" / "VELTRAX_Atualizador.log"; }

    Saida Executar(const std::vector<std::string>& argumentos) const {
        return ExecutarSemTela(atualizador(), argumentos);
    }
    std::vector<std::string> Argumentos(long id) const {
        return {programa().string(), novo().string(), std::to_string(id)};
    }

    // The new version under the program file's name, nothing else left.
    void EsperarAtualizado() const {
        EXPECT_EQ(readFile(programa()), conteudoNovo);
        EXPECT_FALSE(fs::exists(novo()));
        EXPECT_FALSE(fs::exists(antigo()));
    }
    // Both files as they were, no ".old".
    void EsperarIntocado() const {
        EXPECT_EQ(readFile(programa()), conteudoAntigo);
        EXPECT_EQ(readFile(novo()), conteudoNovo);
        EXPECT_FALSE(fs::exists(antigo()));
    }

    testsupport::TempDir dir;
    std::string conteudoAntigo;
    const std::string conteudoNovo = "#!/bin/sh\necho nova versao\n";
};

unsigned Modo(const fs::path& arquivo) {
    struct stat s {};
    ::stat(arquivo.c_str(), &s);
    return s.st_mode & 07777;
}

// The message as printed: one line per line of the text.
std::string Impresso(const std::string& mensagem) {
    std::string s;
    for (char c : mensagem)
        if (c != '\r') s += c;
    return s + "\n";
}

// The printed lines that open every error message, before the error's text.
std::string InicioErro() {
    std::string s = Impresso(atualizador::MensagemErroAtualizacao(""));
    return s.substr(0, s.size() - 1);
}

TEST(Atualizador, NormalHandOffEndsTheIntegratorAndPutsTheNewVersionInPlace) {
    Instalacao inst;
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar(inst.Argumentos(integrador.id()));
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(s.erro, "");
    EXPECT_EQ(integrador.sinalDoFim(), SIGTERM);
    EXPECT_LT(s.duracao, 2000ms);  // it ended at once: no forced end
    inst.EsperarAtualizado();
    // One line says what replaced what; the folders and the log are owner-only.
    const std::string log = readFile(inst.log());
    EXPECT_NE(log.find("] Programa substituído pela versão 2.10: anterior " + std::to_string(inst.conteudoAntigo.size()) +
                       " bytes, SHA-256 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("; novo " + std::to_string(inst.conteudoNovo.size()) +
                       " bytes, SHA-256 48bb7cfce1df6a722a1c75e25972ef00f97b9d876903d73447ecdcd79f5dd682\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(Modo(inst.dir / "Veltrax"), 0700u);
    EXPECT_EQ(Modo(inst.dir / "Veltrax" / "logs"), 0700u);
    EXPECT_EQ(Modo(inst.log()), 0600u);
    EXPECT_TRUE(fs::exists(inst.atualizador())) << "the integrator's next start removes it";
}

// The new program must pass its start-up test ("--estado" without a
// display) before it takes the program's name: a crash or an exit code
// that command never gives leaves the old program in place, records the
// version as discarded and says why; the updater removes its own file.
// The installed program here is /bin/sleep, whose "--estado" ends with 1.
TEST(Atualizador, ANewProgramThatFailsItsStartUpTestNeverTakesTheProgramsName) {
    struct Caso {
        const char* nome;
        std::string novo;
        std::string motivo;  // empty: the test passes
        bool executavel = true;
    } casos[] = {
        {"cannot be run", "#!/bin/sh\nexit 0\n", "--estado não pôde ser iniciado: Permission denied", false},
        {"ends by a signal", "#!/bin/sh\nkill -SEGV $$\n", "--estado encerrado pelo sinal 11 (Segmentation fault)"},
        {"an exit code --estado never gives", "#!/bin/sh\nexit 7\n", "--estado código de saída 7"},
        {"databases in use (exit code 3)", "#!/bin/sh\n[ \"$1\" = --estado ] && [ -z \"$DISPLAY\" ] && exit 3\nexit 9\n", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Instalacao inst;
        writeFile(inst.novo(), c.novo);
        fs::permissions(inst.novo(), c.executavel ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        Saida s = inst.Executar(inst.Argumentos(999999999));
        const std::string andamento = readFile(inst.dir / "Veltrax" / "atualizacao_andamento.txt");
        if (c.motivo.empty()) {
            EXPECT_EQ(s.codigo, 0) << s.erro;
            EXPECT_EQ(readFile(inst.programa()), c.novo);
            EXPECT_FALSE(fs::exists(inst.antigo()));
            EXPECT_EQ(andamento, "versao=2.10\netapa=aprovada\nmotivo=\n");
            continue;
        }
        const std::string motivo = c.motivo + "; a versão instalada: código de saída 1";
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(readFile(inst.programa()), inst.conteudoAntigo);
        EXPECT_FALSE(fs::exists(inst.antigo()));
        EXPECT_FALSE(fs::exists(inst.novo()));
        EXPECT_FALSE(fs::exists(inst.atualizador()));
        const std::string texto = "A versão 2.10 não passou no teste de início (" + motivo +
                                  "); o programa anterior foi mantido e a versão 2.10 não será baixada nas próximas 24 horas";
        EXPECT_NE(s.erro.find(texto), std::string::npos) << s.erro;
        EXPECT_EQ(andamento, "versao=2.10\netapa=desfeita\nmotivo=" + texto + "\n");
        const std::string registro = readFile(inst.dir / "Veltrax" / "atualizacao_descartada.txt");
        EXPECT_EQ(registro.rfind("versao=2.10\nmotivo=teste de início: " + motivo + "\nquando=", 0), 0u) << registro;
        EXPECT_EQ(Modo(inst.dir / "Veltrax" / "atualizacao_descartada.txt"), 0600u);
        EXPECT_EQ(Modo(inst.dir / "Veltrax" / "atualizacao_andamento.txt"), 0600u);
    }
}

// A published build (support/ProgramaVersaoTeste.cpp) with the given answer
// to "--estado": ok, falha (SIGSEGV), trava (never ends) or an exit code.
std::string Build(const std::string& versao, const std::string& estado) {
    return readFile(VELTRAX_PROGRAMA_TESTE_EXE) + "\nveltrax-teste versao=" + versao + " estado=" + estado + "\n";
}

// The new program is held to what the installed one gives today: where the
// old one's "--estado" ends with 0 or 3, the new one must end with 0 or 3;
// where the old one ends with 1 (configuration, database) or fails itself,
// 1 is accepted too. Anything else keeps the old program, with one line
// that names both results.
TEST(Atualizador, TheNewProgramsStartUpTestIsNoWorseThanTheInstalledOnes) {
    struct Caso {
        const char* antigo;
        const char* novo;
        const char* motivo;  // nullptr: installed
    } casos[] = {
        {"0", "0", nullptr},
        {"0", "3", nullptr},
        {"3", "0", nullptr},
        {"1", "1", nullptr},
        {"1", "3", nullptr},
        {"falha", "1", nullptr},
        {"0", "1", "--estado código de saída 1; a versão instalada: código de saída 0"},
        {"3", "1", "--estado código de saída 1; a versão instalada: código de saída 3"},
        {"0", "2", "--estado código de saída 2; a versão instalada: código de saída 0"},
        {"1", "2", "--estado código de saída 2; a versão instalada: código de saída 1"},
        {"0", "falha", "--estado encerrado pelo sinal 11 (Segmentation fault); a versão instalada: código de saída 0"},
        {"0", "trava", "--estado não terminou em 1 segundo; a versão instalada: código de saída 0"},
    };
    testsupport::VariavelAmbiente limite(atualizador::kVariavelLimiteTeste, "1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("old ") + c.antigo + ", new " + c.novo);
        Instalacao inst;
        const std::string antigo = Build("2.00", c.antigo), novo = Build("2.10", c.novo);
        writeFile(inst.programa(), antigo);
        writeFile(inst.novo(), novo);
        fs::permissions(inst.programa(), fs::perms::owner_all);
        fs::permissions(inst.novo(), fs::perms::owner_all);
        Saida s = inst.Executar(inst.Argumentos(999999999));
        EXPECT_FALSE(fs::exists(inst.antigo()));
        EXPECT_FALSE(fs::exists(inst.novo()));
        if (!c.motivo) {
            EXPECT_EQ(s.codigo, 0) << s.erro;
            EXPECT_EQ(readFile(inst.programa()), novo);
            continue;
        }
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(readFile(inst.programa()), antigo);
        EXPECT_FALSE(fs::exists(inst.atualizador()));
        const std::string log = readFile(inst.log());
        EXPECT_NE(log.find("A versão 2.10 não passou no teste de início (" + std::string(c.motivo) + "); "),
                  std::string::npos)
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(readFile(inst.dir / "Veltrax" / "atualizacao_descartada.txt").find("versao=2.10\n"), std::string::npos);
    }
}

TEST(Atualizador, IntegratorThatIgnoresTheRequestIsEndedByForceAfterTheTimeOut) {
    Instalacao inst;
    Filho integrador(inst.programa(), {"60"}, /*ignorarSigterm=*/true);
    Saida s = inst.Executar(inst.Argumentos(integrador.id()));
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(integrador.sinalDoFim(), SIGKILL);
    EXPECT_GE(s.duracao, 2000ms);
    inst.EsperarAtualizado();
}

TEST(Atualizador, WithoutProcessIdTheIntegratorIsFoundByItsProgramFile) {
    Instalacao inst;
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar({inst.programa().string(), inst.novo().string()});
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(integrador.sinalDoFim(), SIGTERM);
    inst.EsperarAtualizado();
}

// A program folder whose name holds accented letters and a character beyond
// the Basic Multilingual Plane: the updater finds the integrator by its
// program file there, puts the new version in place and writes its log
// under the folder's own name.
TEST(Atualizador, HandOffInAFolderWithAnAccentedNameKeepsItsNames) {
    Instalacao inst("Instalação São João \U0001F600");
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar({inst.programa().string(), inst.novo().string()});
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(integrador.sinalDoFim(), SIGTERM);
    inst.EsperarAtualizado();
    const std::string pasta = platform::textoUtf8(inst.dir.path());
    EXPECT_EQ(testsupport::NomesNoDisco(pasta),
              (std::set<std::string>{"VELTRAX_Atualizador", "VELTRAX_Integrador", "Veltrax"}));
    EXPECT_EQ(testsupport::NomesNoDisco(pasta + "/Veltrax/logs"), std::set<std::string>{"VELTRAX_Atualizador.log"});
    const std::string log = readFile(inst.log());
    EXPECT_NE(log.find("] Programa substituído pela versão 2.10: anterior "), std::string::npos) << log;
}

TEST(Atualizador, ProcessIdOfNoProcessGoesOnAtOnce) {
    Instalacao inst;
    pid_t livre;
    {
        Filho terminado("/bin/true", {});
        ASSERT_EQ(terminado.sinalDoFim(5000ms), 0);
        livre = terminado.id();
    }
    ASSERT_EQ(Executavel(livre), "");
    Saida s = inst.Executar(inst.Argumentos(livre));
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_LT(s.duracao, 1500ms);
    inst.EsperarAtualizado();
}

// The integrator has ended and its identifier now belongs to another
// program: that program is not signalled, and the update goes on.
TEST(Atualizador, ProcessIdHeldByAnotherProgramIsLeftAlone) {
    Instalacao inst;
    Filho outro("/bin/sleep", {"60"});
    Saida s = inst.Executar(inst.Argumentos(outro.id()));
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(outro.sinalDoFim(200ms), std::nullopt) << "the other program was ended";
    EXPECT_LT(s.duracao, 1500ms);
    inst.EsperarAtualizado();
}

// Without the downloaded file's name nothing is waited for or touched; the
// message is printed and kept in the log of the updater's folder.
TEST(Atualizador, WithoutArgumentsReportsTheMissingNewFileAndTouchesNothing) {
    struct Caso {
        const char* nome;
        bool comPrograma;
    };
    for (const Caso& caso : {Caso{"no arguments", false}, Caso{"empty second argument", true}}) {
        SCOPED_TRACE(caso.nome);
        Instalacao inst;
        Filho integrador(inst.programa(), {"60"});
        std::vector<std::string> args;
        if (caso.comPrograma) args = {inst.programa().string(), "", std::to_string(integrador.id())};
        Saida s = inst.Executar(args);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.erro, Impresso(atualizador::kMensagemSemArquivoNovo));
        EXPECT_EQ(integrador.sinalDoFim(100ms), std::nullopt);
        inst.EsperarIntocado();
        std::string log = readFile(inst.log());
        EXPECT_NE(log.find("Parâmetro 2 do atualizador não encontrado. Caso esta mensagem"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

TEST(Atualizador, MissingFileReportsItAndRenamesNothing) {
    struct Caso {
        const char* nome;
        bool semNovo, semPrograma;
    };
    for (const Caso& caso : {Caso{"downloaded file missing", true, false}, Caso{"program file missing", false, true}}) {
        SCOPED_TRACE(caso.nome);
        Instalacao inst;
        if (caso.semNovo) fs::remove(inst.novo());
        if (caso.semPrograma) fs::remove(inst.programa());
        Saida s = inst.Executar(inst.Argumentos(999999999));
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.erro, Impresso(atualizador::kMensagemArquivosAusentes));
        EXPECT_EQ(fs::exists(inst.novo()), !caso.semNovo);
        if (!caso.semPrograma) {
            EXPECT_EQ(readFile(inst.programa()), inst.conteudoAntigo);
        }
        EXPECT_EQ(fs::exists(inst.programa()), !caso.semPrograma);
        EXPECT_FALSE(fs::exists(inst.antigo()));
        EXPECT_NE(readFile(inst.log()).find("Programas a serem renomeados não foram localizados."), std::string::npos);
    }
}

TEST(Atualizador, ProcessIdThatIsNotANumberStopsTheUpdate) {
    Instalacao inst;
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar({inst.programa().string(), inst.novo().string(), "12x"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.erro.rfind(InicioErro(), 0), 0u) << s.erro;
    EXPECT_NE(s.erro.find("12x"), std::string::npos);
    EXPECT_EQ(integrador.sinalDoFim(100ms), std::nullopt);
    inst.EsperarIntocado();
}

// A new program that hangs in its start-up test is ended at the limit (a
// short one here; 60 seconds in the updater) and never takes the name.
TEST(Atualizador, ANewProgramThatHangsInItsStartUpTestIsEndedAndDropped) {
    Instalacao inst;
    writeFile(inst.novo(), "#!/bin/sh\nsleep 30\n");
    fs::permissions(inst.novo(), fs::perms::owner_all);
    std::vector<std::string> mensagens;
    const auto inicio = std::chrono::steady_clock::now();
    const int r = atualizador::Substituir(inst.programa(), inst.novo(), "2.10",
                                          [&](const std::string& m) { mensagens.push_back(m); }, 1000ms);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(readFile(inst.programa()), inst.conteudoAntigo);
    EXPECT_FALSE(fs::exists(inst.antigo()));
    EXPECT_FALSE(fs::exists(inst.novo()));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_NE(mensagens[0].find("A versão 2.10 não passou no teste de início (--estado não terminou em 1 segundo; "
                                "a versão instalada: código de saída 1); o programa anterior foi mantido"),
              std::string::npos)
        << mensagens[0];
}

// The program file cannot become ".old" (a folder holds that name): the
// failure is reported and nothing has changed.
TEST(Atualizador, FirstRenameThatFailsChangesNothing) {
    Instalacao inst;
    fs::create_directory(inst.antigo());
    writeFile(inst.antigo() / "ocupado", "x");
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar(inst.Argumentos(integrador.id()));
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.erro.rfind(InicioErro(), 0), 0u) << s.erro;
    EXPECT_NE(s.erro.find(inst.programa().string()), std::string::npos) << s.erro;
    EXPECT_EQ(readFile(inst.programa()), inst.conteudoAntigo);
    EXPECT_EQ(readFile(inst.novo()), inst.conteudoNovo);
    EXPECT_TRUE(fs::is_directory(inst.antigo()));
    EXPECT_EQ(readFile(inst.antigo() / "ocupado"), "x");
}

// The downloaded file lies on another file system, so it cannot be renamed
// into the program folder: the old program goes back under its name.
TEST(Atualizador, SecondRenameThatFailsPutsTheOldProgramBack) {
    Instalacao inst;
    struct stat a {}, b {};
    if (::stat("/dev/shm", &b) != 0 || ::stat(inst.dir.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    fs::path novo = fs::path("/dev/shm") / ("veltrax-atualizador-novo-" + std::to_string(::getpid()));
    writeFile(novo, inst.conteudoNovo);
    fs::permissions(novo, fs::perms::owner_all);
    Filho integrador(inst.programa(), {"60"});
    Saida s = inst.Executar({inst.programa().string(), novo.string(), std::to_string(integrador.id())});
    std::string novoDepois = fs::exists(novo) ? readFile(novo) : "";
    fs::remove(novo);
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.erro.rfind(InicioErro(), 0), 0u) << s.erro;
    EXPECT_EQ(integrador.sinalDoFim(), SIGTERM);
    EXPECT_EQ(readFile(inst.programa()), inst.conteudoAntigo);
    EXPECT_FALSE(fs::exists(inst.antigo()));
    // Where /dev/shm runs programs, the new one passed its test and only the
    // rename failed; where it is mounted noexec, the test failed first.
    if (s.erro.find("teste de início") == std::string::npos) {
        EXPECT_NE(s.erro.find(novo.string()), std::string::npos) << s.erro;
        EXPECT_EQ(novoDepois, inst.conteudoNovo);
    }
}

}  // namespace
