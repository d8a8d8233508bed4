#pragma once
// What an answer of the storage means for the attachment entry: whether it
// is about the file (and counts against the entry's retries) or about the
// storage itself (the entry keeps its state), and whether the run should
// try no further upload.
#include <string>

#include "attachments/TS3Storage.h"

namespace anexos {

// A refusal that says nothing about the file: the storage's key, clock,
// bucket or health (HTTP 403, 5xx, or one of the codes AccessDenied,
// InvalidAccessKeyId, SignatureDoesNotMatch, RequestTimeTooSkewed,
// NoSuchBucket, SlowDown, InternalError, ServiceUnavailable).
bool RecusaAlheiaAoArquivo(int status, const std::string& codigo);

// Whether the run tries no further upload after this answer: none came
// (no connection, time-out), or the storage asked to be left alone (HTTP
// 503, SlowDown).
bool SuspendeEnvios(const RespostaPut& resposta);

// "HTTP 403, código AccessDenied" ("sem código" when the body had none).
std::string DescricaoResposta(const RespostaPut& resposta);

}  // namespace anexos
