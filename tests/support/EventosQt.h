#pragma once
// The Qt event loop in tests: one application object per test binary, and
// waiting for a condition while the loop's events (queued calls from a
// worker, timers) are processed.
#include <QCoreApplication>
#include <functional>

namespace testsupport {

// The binary's application object (created on first use, never destroyed:
// at exit Qt's own globals may already be gone).
QCoreApplication* AplicacaoCore();

// Processes events until `condicao` holds or `limiteMs` passes; whether it holds.
bool EsperarComEventos(const std::function<bool()>& condicao, int limiteMs = 60000);

}  // namespace testsupport
