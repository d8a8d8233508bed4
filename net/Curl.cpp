/*
 * Starts libcurl's global state once per process, using std::call_once so concurrent first calls
 * run it a single time, and applies the settings each handle gets before a transfer.
 */
#include "net/Curl.h"

#include <mutex>

namespace rede {

void IniciarCurlUmaVez() {
    static std::once_flag flag;
    std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void AplicarRegrasComuns(CURL* c) {
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace rede
