#pragma once
// The notice shown while a new version of the program is downloaded: shown
// when created, gone when destroyed. The window draws it; without a window
// there is none.
#include <functional>
#include <memory>

namespace app {

class AvisoAtualizando {
public:
    virtual ~AvisoAtualizando() = default;
};

using CriarAvisoAtualizando = std::function<std::unique_ptr<AvisoAtualizando>()>;

}  // namespace app
