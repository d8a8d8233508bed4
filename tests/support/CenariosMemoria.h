#pragma once
// Installations whose data is far larger than a run should hold in memory
// (a huge attachment, a huge text field, a huge configuration file), and the
// integrator run on them as a child process whose peak memory is measured.
// Shared by the memory test and the memory benchmark.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "hostdb/BancosHost.h"

namespace testsupport {

// A program folder in `raiz` over a small stand-in (embedded engine) with
// both queues empty, the local transmitter and the built executable, and
// attachment uploads on (the storage endpoint is a closed loopback port).
struct InstalacaoMemoria {
    std::filesystem::path pasta;
    hostdb::BancosHost bancos;
};
InstalacaoMemoria PrepararInstalacaoMemoria(const std::filesystem::path& raiz);

// One pending attachment entry whose file is `bytes` long.
void AnexoGrande(const InstalacaoMemoria& inst, std::size_t bytes);
// One pending client entry whose OBS text holds `bytes` characters.
void CampoGrande(const InstalacaoMemoria& inst, std::size_t bytes);
// The configuration file padded to `bytes` after its key.
void TaluIniGrande(const InstalacaoMemoria& inst, std::size_t bytes);

struct Medida {
    int codigoSaida = -1;
    long picoKiB = 0;  // the child's peak resident memory (VmHWM, read every 2 ms until it ends)
    std::string erro;  // its standard error
};
// Runs the integrator of `inst` with `argumentos` and measures it.
Medida ExecutarMedindo(const InstalacaoMemoria& inst, const std::vector<std::string>& argumentos);

// ENVIADO of the newest entry of the data or the attachments queue.
std::string EstadoUltimaEntrada(const InstalacaoMemoria& inst, bool anexos);

}  // namespace testsupport
