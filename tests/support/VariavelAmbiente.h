#pragma once
// Sets (or unsets, with nullopt) an environment variable for the life of the
// object and puts the old value back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

#ifdef _WIN32
// Windows has no setenv: an empty value there removes the variable.
inline int setenv(const char* nome, const char* valor, int) { return _putenv_s(nome, valor); }
inline int unsetenv(const char* nome) { return _putenv_s(nome, ""); }
#endif

class VariavelAmbiente {
public:
    VariavelAmbiente(std::string nome, std::optional<std::string> valor) : nome_(std::move(nome)) {
        if (const char* antigo = std::getenv(nome_.c_str())) antigo_ = antigo;
        if (valor) setenv(nome_.c_str(), valor->c_str(), 1);
        else unsetenv(nome_.c_str());
    }
    ~VariavelAmbiente() {
        if (antigo_) setenv(nome_.c_str(), antigo_->c_str(), 1);
        else unsetenv(nome_.c_str());
    }
    VariavelAmbiente(const VariavelAmbiente&) = delete;
    VariavelAmbiente& operator=(const VariavelAmbiente&) = delete;

private:
    std::string nome_;
    std::optional<std::string> antigo_;
};

}  // namespace testsupport
