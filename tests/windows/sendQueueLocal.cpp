// Local stand-in for the transmitter on Windows, the twin of
// scripts/sendQueue-local: run from the integrator's working folder as
// "sendQueue.exe q.js -prod" (or "-dev"), it "delivers" every *.json
// document of .\fila\ by moving it into .\entregues\ (a document of the same
// name delivered before is replaced), appends its name to .\entregues.log
// (so a document delivered twice shows twice) and one line per run to
// .\sendQueue.log. Anything else in .\fila\ stays.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string agora() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &t);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &local);
    return texto;
}

void acrescentar(const fs::path& arquivo, const std::string& linha) {
    std::ofstream(arquivo, std::ios::app | std::ios::binary) << linha << '\n';
}

std::string utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

int main(int argc, char** argv) {
    std::string argumentos;
    for (int i = 1; i < argc; ++i) argumentos += std::string(i > 1 ? " " : "") + argv[i];
    const std::string modo = argc == 3 ? argv[2] : "";
    if (argc != 3 || std::string(argv[1]) != "q.js" || (modo != "-prod" && modo != "-dev")) {
        acrescentar("sendQueue.log", agora() + " argumentos recusados: " + argumentos);
        return 2;
    }
    std::error_code ec;
    fs::create_directories("entregues", ec);
    if (ec) return 1;
    std::vector<fs::path> documentos;
    for (const auto& e : fs::directory_iterator("fila", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") documentos.push_back(e.path());
    int entregues = 0;
    for (const auto& documento : documentos) {
        // A rename within one file system: the document is in one folder or the other.
        fs::rename(documento, fs::path("entregues") / documento.filename(), ec);
        if (ec) continue;
        ++entregues;
        acrescentar("entregues.log", utf8(documento.filename()));
    }
    acrescentar("sendQueue.log", agora() + " " + argumentos + " entregues=" + std::to_string(entregues));
    return 0;
}
