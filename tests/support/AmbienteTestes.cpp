// Linked into every test program that may start the integrator: before the
// first test, the update bucket becomes the loopback one of this process and
// no proxy is named, so that no start, however it is made, reaches outside
// this machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ProgramaTeste.h"

namespace {

class AmbienteTestes : public testing::Environment {
public:
    void SetUp() override {
        setenv("VELTRAX_ATUALIZACAO_URL", testsupport::BucketAtualizacoesPadrao().endereco().c_str(), 1);
        for (const char* nome : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(nome);
    }
};

[[maybe_unused]] testing::Environment* const kAmbiente = testing::AddGlobalTestEnvironment(new AmbienteTestes);

}  // namespace
