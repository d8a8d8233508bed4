#pragma once
// Checks that a file or folder is private to the user the tests run as, and
// a fixture with a umask that would allow more.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#endif

#include <filesystem>

namespace testsupport {

// Whether only the user this process runs as may reach `caminho`: modes
// 0700 or 0600 (under a umask that would allow more), or an access list of
// one entry for that user, nothing inherited from above.
inline void EsperarPrivado(const std::filesystem::path& caminho, bool pasta) {
#ifdef _WIN32
    (void)pasta;
    // Wine keeps no access lists on files (it answers with one of its own
    // for every file): what it is given is checked by the test of
    // SegurancaPrivada instead.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return;
    PACL lista = nullptr;
    PSECURITY_DESCRIPTOR descritor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(caminho.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &lista, nullptr, &descritor),
              ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_CONTROL controle = 0;
    DWORD revisao = 0;
    ::GetSecurityDescriptorControl(descritor, &controle, &revisao);
    EXPECT_TRUE(controle & SE_DACL_PROTECTED) << caminho;
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->AceCount, 1) << caminho;
    ACCESS_ALLOWED_ACE* entrada = nullptr;
    ASSERT_TRUE(::GetAce(lista, 0, reinterpret_cast<void**>(&entrada)));
    EXPECT_EQ(entrada->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    LPWSTR sid = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&entrada->SidStart, &sid));
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    char dados[256];
    DWORD tamanho = 0;
    ::GetTokenInformation(token, TokenUser, dados, sizeof dados, &tamanho);
    LPWSTR proprio = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(dados)->User.Sid, &proprio);
    EXPECT_EQ(std::wstring(sid), std::wstring(proprio));
    ::LocalFree(sid);
    ::LocalFree(proprio);
    ::CloseHandle(token);
    ::LocalFree(descritor);
#else
    struct stat st{};
    ASSERT_EQ(::stat(caminho.c_str(), &st), 0) << caminho;
    EXPECT_EQ(st.st_mode & 07777, pasta ? 0700u : 0600u) << caminho;
#endif
}

#ifndef _WIN32
class ComUmask : public testing::Test {
protected:
    void SetUp() override { antiga_ = ::umask(022); }
    void TearDown() override { ::umask(antiga_); }
    mode_t antiga_ = 0;
};
#else
using ComUmask = testing::Test;
#endif

}  // namespace testsupport
