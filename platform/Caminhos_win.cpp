#include "platform/Caminhos.h"

#include "platform/Windows_win.h"

namespace platform {
namespace {

bool iguaisSemCaixa(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// `caminho` full, with its long names where it exists, without the
// long-path form's prefix.
std::wstring normalizado(const std::string& caminho) {
    std::wstring completo = win::caminhoCompleto(win::largo(caminho));
    // Wine expands no short names in the long-path form: it is used only
    // where the path needs it.
    const std::wstring consulta = completo.size() < MAX_PATH - 12 ? completo : win::formaLonga(completo);
    std::wstring nomes(consulta.size() + 1, L'\0');
    for (;;) {
        const DWORD n = ::GetLongPathNameW(consulta.c_str(), nomes.data(), static_cast<DWORD>(nomes.size()));
        if (n == 0) return win::semFormaLonga(completo);  // missing: its text as it is
        if (n < nomes.size()) {
            nomes.resize(n);
            return win::semFormaLonga(nomes);
        }
        nomes.resize(n);
    }
}

}  // namespace

bool mesmoNome(std::string_view a, std::string_view b) { return iguaisSemCaixa(win::largo(a), win::largo(b)); }

bool mesmoCaminho(const std::string& a, const std::string& b) {
    return mesmoNome(a, b) || iguaisSemCaixa(normalizado(a), normalizado(b));
}

}  // namespace platform
