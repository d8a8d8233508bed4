// Linked into every test program that may start the integrator: before the
// first test, the update bucket becomes the loopback one of this process, the
// attachment storage a closed loopback port (uploads fail at once; tests that
// upload name their own storage) and no proxy is named, so that no start or
// run, however it is made, reaches outside this machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ProgramaTeste.h"

namespace {

// The discard port, where nothing listens on a test machine.
constexpr const char* kArmazenamentoFechado = "http://127.0.0.1:9";

class AmbienteTestes : public testing::Environment {
public:
    void SetUp() override {
        setenv("VELTRAX_ATUALIZACAO_URL", testsupport::BucketAtualizacoesPadrao().endereco().c_str(), 1);
        setenv("VELTRAX_S3_ENDPOINT", kArmazenamentoFechado, 1);
        for (const char* nome : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(nome);
    }
};

[[maybe_unused]] testing::Environment* const kAmbiente = testing::AddGlobalTestEnvironment(new AmbienteTestes);

}  // namespace
