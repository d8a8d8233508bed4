#pragma once
// A stand-in holding a known mix for the status report, seen at a fixed
// "now", 2024-05-10 14:00:00 in a zone three hours behind UTC:
//
// data queue: CODIGO 101, 102, 103 pending ("F"; 101 of 11:00 the oldest);
//   90 sent; 104 in a retry state, which is final in this queue; given up
//   ("N"): 95 (5 days ago) and 96 (exactly 7 days ago) count, 97 (7 days
//   and one second) and 80 (9 days) do not.
// attachments queue: 201 ("4", 2024-05-08 09:30, the oldest), 202 ("0"),
//   203 and 204 ("F"), 205 ("4"), 206 ("5") pending; 200 sent; given up:
//   199 (yesterday) counts.
// bookkeeping: 1 "CARGA" (maxima 102 and 202), 2 "SINC" at 11:00, 3 "2.00"
//   at 11:20 (10 entries, 2 attachments), 4 "SINC" at 12:00 without an end
//   row; every send is from 2024, long before the real clock, so the
//   overlap guard does not object.
// initial load: not recorded; 101, 102 and 201, 202 still pending at or
//   below the "CARGA" maxima.
// program folder: two documents in Veltrax/fila/ of 13:50 and 13:55, a
//   hidden partial file and a text file beside them, and the transmitter.
#include <filesystem>

#include "db/Value.h"
#include "hostdb/BancosHost.h"

namespace testsupport {

inline constexpr const char* kFusoMistura = "<-03>3";
inline constexpr db::DateTime kAgoraMistura{2024, 5, 10, 14, 0, 0};

// Replaces both queues and the bookkeeping rows with the mix, and marks the
// initial load as not recorded.
void PrepararMistura(const hostdb::BancosHost& bancos);

// Puts the mix's queue folder and transmitter into the program folder
// `pasta`. The documents' times are local times: set the zone first.
void PrepararPastaMistura(const std::filesystem::path& pasta);

}  // namespace testsupport
