#include "db/FbApi.h"

#include "db/Win1252.h"
#include "platform/ClienteFirebird.h"

namespace db {

Firebird::IMaster* master() {
    // The client library is loaded here, at the first database call; a
    // client that cannot be loaded throws its reason (it becomes the opening
    // failure's run-log line).
    static Firebird::IMaster* m = static_cast<Firebird::IMaster*>(platform::carregarClienteFirebird()());
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider* provider() {
    // The dispatcher routes a local path to the embedded engine and
    // "host:path" to a server, as the client's configuration says.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

std::int64_t& clientNanos() {
    thread_local std::int64_t nanos = 0;
    return nanos;
}

std::string statusText(Firebird::IStatus* status) {
    char buffer[4096];
    unsigned n = util()->formatStatus(buffer, sizeof buffer, status);
    std::string text(buffer, n < sizeof buffer ? n : sizeof buffer - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    // Messages quote names and values in the connection's single-byte
    // character set; keep valid UTF-8 as it is.
    return isValidUtf8(text) ? text : decodeWin1252(text);
}

std::vector<long> statusCodes(Firebird::IStatus* status) {
    std::vector<long> codes;
    for (const intptr_t* v = status->getErrors(); *v != isc_arg_end;) {
        if (v[0] == isc_arg_gds) codes.push_back(static_cast<long>(v[1]));
        v += v[0] == isc_arg_cstring ? 3 : 2;  // a counted string has a length and a pointer
    }
    return codes;
}

Status::Status() : wrapper_(master()->getStatus()) {}

Status::Status(Firebird::IAttachment* attachment, AttachmentHealth* health, const std::string& database,
               const char* what)
    : wrapper_(master()->getStatus()), attachment_(attachment), health_(health), database_(&database), what_(what) {}

Status::~Status() { wrapper_.dispose(); }

void Status::requireNotCutOff() const {
    if (!health_) return;
    if (const auto cut = health_->cut()) throw CallTimeout(*database_, cut->seconds, cut->what, {});
}

}  // namespace db
