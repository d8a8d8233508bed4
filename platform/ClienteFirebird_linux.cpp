/*
 * Loads the Firebird client once per process with dlopen and returns its master-interface entry
 * point.
 */
#include "platform/ClienteFirebird.h"

#include <dlfcn.h>

namespace platform {
namespace {

EntradaClienteFirebird carregar() {
    std::string erros;
    for (const char* nome : {"libfbclient.so.2", "libfbclient.so"}) {
        // RTLD_NOW resolves every symbol at load time, so a library with missing dependencies
        // fails here; dlerror's reason is collected for the final message.
        void* biblioteca = ::dlopen(nome, RTLD_NOW | RTLD_GLOBAL);
        if (!biblioteca) {
            const char* erro = ::dlerror();
            erros += std::string(erros.empty() ? "" : "; ") + (erro ? erro : nome);
            continue;
        }
        if (void* entrada = ::dlsym(biblioteca, "fb_get_master_interface"))
            return reinterpret_cast<EntradaClienteFirebird>(entrada);
        throw ClienteFirebirdIndisponivel(std::string("O cliente do Firebird ") + nome +
                                          " é anterior à versão 3.0 (não tem a interface fb_get_master_interface).");
    }
    throw ClienteFirebirdIndisponivel("O cliente do Firebird (libfbclient.so.2) não foi encontrado: " + erros);
}

}  // namespace

EntradaClienteFirebird carregarClienteFirebird() {
    // If carregar throws, the static stays uninitialized, and the next call searches again.
    static const EntradaClienteFirebird entrada = carregar();
    return entrada;
}

}  // namespace platform
