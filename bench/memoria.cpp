// Peak memory of the integrator over data far larger than a run should hold:
// a run with nothing to send (the base), a run over a 300 MB attachment (far
// over the 5 MiB upload limit), a run over a 130 MB text field, and
// "--estado" over a 300 MB configuration file. Each is a child process of
// this one, measured by the kernel (ru_maxrss). Embedded engine.
//
//   bench_memoria [--anexo MB] [--campo MB] [--ini MB]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/CenariosMemoria.h"
#include "support/TempDir.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct Opcoes {
    std::size_t anexo = 300, campo = 130, ini = 300;
};

Opcoes ler(int argc, char** argv) {
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        std::size_t* alvo = !std::strcmp(argv[i], "--anexo") ? &o.anexo
                            : !std::strcmp(argv[i], "--campo") ? &o.campo
                            : !std::strcmp(argv[i], "--ini")   ? &o.ini
                                                               : nullptr;
        if (!alvo || i + 1 >= argc) {
            std::fprintf(stderr, "usage: bench_memoria [--anexo MB] [--campo MB] [--ini MB]\n");
            std::exit(2);
        }
        *alvo = std::strtoull(argv[++i], nullptr, 10);
    }
    return o;
}

void linha(const char* cenario, const testsupport::Medida& m, long base, const std::string& estado) {
    std::printf("| %-40s | %8.1f MiB | %+8.1f MiB | %4d | %-5s |\n", cenario, m.picoKiB / 1024.0,
                (m.picoKiB - base) / 1024.0, m.codigoSaida, estado.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Opcoes o = ler(argc, argv);
    std::printf("| scenario | peak | over the base | exit | entry |\n|---|---|---|---|---|\n");
    testsupport::TempDir dir("veltrax-bench-memoria");
    const auto inst = testsupport::PrepararInstalacaoMemoria(dir.path());
    const auto base = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
    linha("run, nothing to send (base)", base, base.picoKiB, "-");

    testsupport::AnexoGrande(inst, o.anexo * kMiB);
    const auto anexo = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
    linha(("run, one " + std::to_string(o.anexo) + " MB attachment").c_str(), anexo, base.picoKiB,
          testsupport::EstadoUltimaEntrada(inst, true));

    testsupport::CampoGrande(inst, o.campo * kMiB);
    const auto campo = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
    linha(("run, one " + std::to_string(o.campo) + " MB text field").c_str(), campo, base.picoKiB,
          testsupport::EstadoUltimaEntrada(inst, false));

    testsupport::TaluIniGrande(inst, o.ini * kMiB);
    const auto ini = testsupport::ExecutarMedindo(inst, {"--estado"});
    linha(("--estado, a " + std::to_string(o.ini) + " MB talu.ini").c_str(), ini, base.picoKiB, "-");
    return 0;
}
