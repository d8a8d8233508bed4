#pragma once
// Object-storage client: stores one object in Amazon S3 with one signed PUT
// (S3 REST interface, signature version 2: HMAC-SHA1 of the string to sign,
// Base64, in an "Authorization: AWS" line). No reading, listing or deleting.
//
// Ownership: the caller owns the client and uses it for one upload; the keys
// belong to the client. The HTTP handle is created at the start of every
// PutObject and released at its end, so no connection is ever reused.
//
// Threads: PutObject runs on the caller's thread and blocks it for the whole
// exchange. One client is used by one thread at a time; separate clients,
// even with different keys, may run side by side on different threads.
//
// Failures: PutObject throws nothing. An answer of the service whose reason
// phrase is not "OK" is Recusado; no answer at all (no connection, name not
// resolved, time-out, connection broken, unlisted region) is SemResposta.
// The reason goes back in the result; nothing is logged here.
//
// The request goes over HTTPS (port 443, server certificate verified). The
// environment variable VELTRAX_S3_ENDPOINT ("http://127.0.0.1:4569"), when
// set and not empty, replaces scheme, host and port of the request; the Host
// line then names that host and port, while the resource path and the
// signature stay the same.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace anexos {

enum class ResultadoPut {
    Aceito,       // the service answered with the reason phrase "OK" (any case)
    Recusado,     // the service answered with any other reason phrase
    SemResposta,  // no answer: the transport failed before a reply was read
};

struct RespostaPut {
    ResultadoPut resultado = ResultadoPut::SemResposta;
    // Aceito and Recusado: the reply's status line as received, without its
    // line end ("HTTP/1.1 403 Forbidden"). SemResposta: what went wrong.
    std::string motivo;
    // Aceito and Recusado: the status code (0 when the line has none) and
    // the storage's error code, the <Code> of an error body ("" when none).
    int status = 0;
    std::string codigo;
};

// The status code of a status line ("HTTP/1.1 403 Forbidden": 403); 0 when
// it has none.
int StatusDaLinha(const std::string& linhaStatus);

// The storage's error code in an error body ("<Error><Code>AccessDenied</Code>
// ...": "AccessDenied"); "" when there is none.
std::string CodigoDoCorpo(std::string_view corpo);

// A moment in local time together with the local offset from UTC in effect
// at that moment (minutes east of UTC: -180 for UTC-3).
struct InstanteLocal {
    std::chrono::local_seconds horario;
    int offsetMinutos = 0;
};

class TS3Storage {
public:
    static constexpr std::chrono::seconds kTempoLimitePadrao{90};
    static constexpr const char* kVariavelEndpoint = "VELTRAX_S3_ENDPOINT";

    TS3Storage(std::string accessKeyId, std::string secretAccessKey);
    ~TS3Storage();
    TS3Storage(const TS3Storage&) = delete;
    TS3Storage& operator=(const TS3Storage&) = delete;

    // Stores `dados` as the object `key` of `bucket` in `region` ("us-east-1").
    // The key goes into the path unchanged (no percent-encoding).
    RespostaPut PutObject(const std::string& bucket, const std::string& key, std::string_view dados,
                          const std::string& region);

    // Content type for the extension of `key` (from its last "." to the end,
    // lower-cased); "application/octet-stream" when unlisted or without ".".
    static std::string GetContentType(std::string_view key);

    // The provider's S3 endpoint host of a region code; "" when unlisted.
    static std::string GetRegionEndpoint(std::string_view region);

    // Where PutObject sends the object: "https://" + endpoint host + "/" +
    // bucket + "/" + key, or the VELTRAX_S3_ENDPOINT replacement + the same
    // path; "" for an unlisted region.
    static std::string UrlRequisicao(const std::string& bucket, const std::string& key, const std::string& region);

    // The complete line "Authorization: AWS <access key id>:<signature>" for
    // the string to sign verb LF md5 LF contentType LF date LF tail, where the
    // tail is the canonical amz headers and the resource.
    std::string BuildAuthorization(std::string_view verb, std::string_view md5, std::string_view contentType,
                                   std::string_view date, std::string_view tail) const;

    // Drops the current HTTP handle, if any, and creates a fresh one. Throws
    // std::runtime_error when libcurl cannot create it.
    void NewHttpClient();

    // "Mon, 8 Dec 2025 09:05:07 -0300": English names, day without leading
    // zero, two-digit time fields, the offset as sign, hours and minutes.
    static std::string FormatarData(const InstanteLocal& instante);

    // The current local time and its offset, from the system's time zone.
    static InstanteLocal AgoraLocal();

    // Longest wait without any traffic while sending or waiting for the reply
    // (and for the connection to be made). TempoLimitePadrao unless changed.
    void DefinirTempoLimite(std::chrono::seconds tempo);

    // kTempoLimitePadrao, or what a test put in its place.
    static std::chrono::seconds TempoLimitePadrao();
    // Tests only: the time limit of clients created from now on (nothing:
    // back to kTempoLimitePadrao).
    static void SubstituirTempoLimitePadrao(std::optional<std::chrono::seconds> tempo);

    // Where PutObject takes the date from; AgoraLocal unless changed.
    void DefinirRelogio(std::function<InstanteLocal()> relogio);

private:
    struct ClienteHttp;

    std::string accessKeyId_;
    std::string secretAccessKey_;
    std::chrono::seconds tempoLimite_ = kTempoLimitePadrao;
    std::function<InstanteLocal()> relogio_;
    std::unique_ptr<ClienteHttp> http_;
};

}  // namespace anexos
