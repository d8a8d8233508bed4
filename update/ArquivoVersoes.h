#pragma once
// The versions file of the update bucket and the choice of an update.
//
// The file is text in lines (ended by CR LF, LF or CR), read in groups of
// three from the fourth line on: the offered version V, the minimum host
// schema version M it needs, and a third line that may publish the program's
// checksum as "sha256=" and 64 hexadecimal digits (the key in any letter
// case, with or without "-", blanks around it and the "=" allowed). Each value is what follows
// the first "=" of its line (the whole line without one), trimmed of blanks
// and control characters; the key before the "=" is free.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/Sha256.h"

namespace atualizacao {

struct Atualizacao {
    std::string versao;  // V
    // The published SHA-256 of the program file, lower case, or empty when
    // none is published. A malformed one is kept as it stands, so that no
    // program can match it.
    std::string sha256;
};

// The file's lines; a line end at the very end adds no empty line.
std::vector<std::string> LinhasDoTexto(std::string_view texto);

// The value of a line: after its first "=", trimmed.
std::string ValorDaLinha(std::string_view linha);

// Whether version text `a` is newer than `b`: plain ordinal comparison, byte
// by byte, a prefix being the smaller (so "2.10" > "2.00" but "10.00" < "2.00").
bool MaisNova(std::string_view a, std::string_view b);

// The first group, in file order, whose version is newer than the running
// program's and whose minimum the host schema has reached; nothing when a
// group's version or minimum is empty (the end of the list) before one is found.
std::optional<Atualizacao> EscolherAtualizacao(std::string_view texto, std::string_view versaoPrograma,
                                               std::string_view versaoHost);

// Whether a published checksum is 64 hexadecimal digits.
bool Sha256BemFormado(const std::string& publicado);

// Whether `conteudo` may be installed as the update: true when no checksum
// is published, otherwise only when its SHA-256 is the published one.
bool ConfereSha256(std::string_view conteudo, const std::string& publicado);

}  // namespace atualizacao
