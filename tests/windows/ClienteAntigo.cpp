// A stand-in for a Firebird client older than 3.0, for the tests of the
// client's loading: a DLL with one of the old client's entry points and
// without fb_get_master_interface.
extern "C" __declspec(dllexport) long isc_attach_database(long*, short, const char*, void*, short, const char*) {
    return 1;
}
