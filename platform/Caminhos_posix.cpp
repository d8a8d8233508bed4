/*
 * On Linux, names and paths compare as plain byte equality.
 */
#include "platform/Caminhos.h"

namespace platform {

bool mesmoNome(std::string_view a, std::string_view b) { return a == b; }

bool mesmoCaminho(const std::string& a, const std::string& b) { return a == b; }

}  // namespace platform
