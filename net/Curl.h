#pragma once
// What every libcurl transfer of the program shares.
#include <curl/curl.h>

namespace rede {

// Starts libcurl's global state once per process (any thread).
void IniciarCurlUmaVez();

// The settings no transfer of the program goes without: HTTP or HTTPS only,
// the server's certificate and name verified, redirections not followed, no
// signals (the transfers run on several threads).
void AplicarRegrasComuns(CURL* curl);

}  // namespace rede
