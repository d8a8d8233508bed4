#pragma once
// A fixed local time zone for the life of the object (TZ in POSIX form, so
// that no zone database is needed), the previous one back afterwards.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

class FusoHorario {
public:
    explicit FusoHorario(const char* tz) {
        if (const char* antes = std::getenv("TZ")) antes_ = antes;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~FusoHorario() {
        if (antes_) ::setenv("TZ", antes_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    FusoHorario(const FusoHorario&) = delete;
    FusoHorario& operator=(const FusoHorario&) = delete;

private:
    std::optional<std::string> antes_;
};

}  // namespace testsupport
