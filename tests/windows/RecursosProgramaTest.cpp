// What Windows reads from the two programs' files before they run: the
// version Explorer and the installer show, and the manifest that gives the
// process UTF-8 as its ANSI code page, long paths, per-monitor DPI, the
// common controls of version 6 and no elevation.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/TFPrincipal.h"

namespace {

std::wstring PastaDoTeste() {
    wchar_t caminho[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, caminho, MAX_PATH);
    std::wstring r(caminho, n);
    return r.substr(0, r.find_last_of(L"\\/") + 1);
}

// A string of the version resource's Brazilian Portuguese block, or "".
std::wstring TextoVersao(const std::wstring& arquivo, const wchar_t* nome) {
    DWORD ignorado = 0;
    const DWORD tamanho = ::GetFileVersionInfoSizeW(arquivo.c_str(), &ignorado);
    if (tamanho == 0) return L"";
    std::vector<unsigned char> dados(tamanho);
    if (!::GetFileVersionInfoW(arquivo.c_str(), 0, tamanho, dados.data())) return L"";
    void* valor = nullptr;
    UINT comprimento = 0;
    const std::wstring chave = std::wstring(L"\\StringFileInfo\\041604B0\\") + nome;
    if (!::VerQueryValueW(dados.data(), chave.c_str(), &valor, &comprimento) || comprimento == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(valor), comprimento - 1);
}

// The manifest the process gets (resource 1 of type RT_MANIFEST), or "".
std::string Manifesto(const std::wstring& arquivo) {
    HMODULE m = ::LoadLibraryExW(arquivo.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return "";
    std::string texto;
    if (HRSRC r = ::FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL g = ::LoadResource(m, r))
            texto.assign(static_cast<const char*>(::LockResource(g)), ::SizeofResource(m, r));
    ::FreeLibrary(m);
    return texto;
}

TEST(RecursosPrograma, BothProgramsCarryTheirVersionAndTheManifest) {
    std::wstring versao;
    for (const char* c = app::TFPrincipal::VersaoPrograma; *c; ++c) versao += static_cast<wchar_t>(*c);
    for (const wchar_t* programa : {L"VELTRAX_Integrador", L"VELTRAX_Atualizador"}) {
        SCOPED_TRACE(std::string(programa, programa + wcslen(programa)));
        const std::wstring arquivo = PastaDoTeste() + programa + L".exe";
        EXPECT_EQ(TextoVersao(arquivo, L"FileVersion"), versao);
        EXPECT_EQ(TextoVersao(arquivo, L"OriginalFilename"), std::wstring(programa) + L".exe");
        const std::string manifesto = Manifesto(arquivo);
        for (const char* parte : {">UTF-8</activeCodePage>", ">true</longPathAware>", ">PerMonitorV2</dpiAwareness>",
                                  "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                  "level=\"asInvoker\""})
            EXPECT_NE(manifesto.find(parte), std::string::npos) << parte << "\n" << manifesto;
    }
}

}  // namespace
