#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only when the folder did not exist.
    std::random_device aleatorio;
    for (int tentativa = 0; path_.empty(); ++tentativa) {
        const auto candidato = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(aleatorio()));
        if (std::filesystem::create_directory(candidato)) path_ = candidato;
        else if (tentativa > 100) throw std::runtime_error("cannot create a folder under " + candidato.parent_path().string());
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
#endif
    // A Firebird server runs as its own user and must be able to create and
    // open databases here.
    std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + p.string());
    out << content;
}

}  // namespace testsupport
