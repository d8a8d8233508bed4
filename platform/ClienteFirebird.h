#pragma once
// The Firebird client library, loaded by the program itself at the first
// database call, so that a missing or unusable client is a run-log line
// naming the file and the reason rather than a program that cannot start.
//
// Where it is looked for, in order:
//   Linux:   libfbclient.so.2, then libfbclient.so, through the system's
//            library search (ld.so.conf, LD_LIBRARY_PATH).
//   Windows: fbclient.dll beside the program; then in the folder of the
//            host's Firebird installation as the registry names it
//            (HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances,
//            value DefaultInstance: the folder itself, then its bin\);
//            then the system's search path. The first file found is the
//            one used: a found file that cannot be used is an error, not
//            a reason to try the next place.
#include <stdexcept>
#include <string>

namespace platform {

// Whether a database's file name is handed to the client marked as UTF-8.
// On Windows the client reads an unmarked name in the ANSI code page; on
// Linux it passes the bytes to the file system unchanged, while a marked
// name would be converted to the locale's character set (ASCII in the C
// locale, which refuses every accent).
#ifdef _WIN32
inline constexpr bool kNomeBancoEmUtf8 = true;
#else
inline constexpr bool kNomeBancoEmUtf8 = false;
#endif

// The client's entry point, fb_get_master_interface, as an untyped function
// (platform/ knows no Firebird types).
using EntradaClienteFirebird = void* (*)();

// The client could not be loaded: what() says which file (or which places
// were searched) and why, in Portuguese.
class ClienteFirebirdIndisponivel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the client once (later calls return the same entry) and returns its
// entry point; throws ClienteFirebirdIndisponivel. Safe from any thread.
EntradaClienteFirebird carregarClienteFirebird();

}  // namespace platform
