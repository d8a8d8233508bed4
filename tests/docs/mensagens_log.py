#!/usr/bin/env python3
"""Checks that docs/operacao.md explains every line the program writes to
its run log or to standard error.

The messages are found in the program's sources (tests, benchmarks, the
stand-in host database and the tools are left out). A string literal is a
message text when it stands

  1. among the arguments of a call that writes to the run log or to standard
     error (WRITERS below: GravarLog and friends, the updater's log and
     notices, fprintf/fputs to stderr, std::cerr);
  2. as the value of a constant named kLog..., kMensagem..., kMotivo... or
     kErro... (the convention for a message kept in a constant);
  3. inside a function named Log..., Linha..., Mensagem... or Motivo... (the
     convention for a message composed with its variable parts);
  4. anywhere, when it begins with "###" (the run log's error entries).

Each text is cut into its fixed parts at line breaks and printf conversions;
a part with at least three letters must appear, word for word (runs of
blanks count as one), in the run-log table of docs/operacao.md, between the
markers <!-- mensagens:inicio --> and <!-- mensagens:fim -->. In the table a
variable part is written "…". The check also goes the other way: every
fixed part of a message in the table's first column must still be found in
the sources, so a message removed from the program does not linger.

    mensagens_log.py <source tree> [<guide>]        exit 0, or 1 with the list
    mensagens_log.py --listar <source tree>         every part found, with where
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fontes_cpp import ler_fontes  # noqa: E402

WRITERS = ("GravarLog", "gravarLog", "gravarLog_", "logarFalha", "RegistrarEntrada", "InformarMotivo",
           "EscreverErroPadrao", "EncerrarPorFalhaInicio", "EncerrarAPedidoNaInicializacao", "GravarNoLog",
           "MensagemErroAtualizacao")
# Writers whose name is a common word: only in the folders where they write.
WRITERS_LOCAIS = {"avisar": ("updater/", "startup/")}
STDERR_CALLS = ("fprintf", "fputs", "fputc", "vfprintf", "perror")
PREFIXOS_CONSTANTE = ("kLog", "kMensagem", "kMotivo", "kErro")
PREFIXOS_FUNCAO = ("Log", "Linha", "Mensagem", "Motivo")
# Texts written to standard error that have a check of their own: the usage
# (--help) is compared with the manual page and the guide by opcoes_ajuda.py.
FORA_DA_TABELA = {"kTextoAjuda"}
# Texts written to standard error that have a check of their own: the usage
# (--help) is compared with the manual page and the guide by opcoes_ajuda.py.
FORA_DA_TABELA = {"kTextoAjuda"}
MARCA_INICIO, MARCA_FIM = "<!-- mensagens:inicio -->", "<!-- mensagens:fim -->"
VARIAVEL = "…"


def _nome_chamada(codigo, abre):
    """The identifier just before the '(' at `abre`, or ""."""
    m = re.search(r"([A-Za-z_]\w*)\s*$", codigo[max(0, abre - 80):abre])
    return m.group(1) if m else ""


class Programa:
    """The sources with what the rules need: where each function returning
    a text and each constant is defined."""

    def __init__(self, fontes):
        self.fontes = fontes
        self.funcoes, self.constantes = {}, {}
        for rel, f in fontes.items():
            for m in re.finditer(r"\bstd::string\s+(?:\w+::)*(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?\{", f.codigo):
                abre = m.end() - 1
                self.funcoes.setdefault(m.group(1), []).append((f, abre, f.fecha_parenteses(abre)))
            for m in re.finditer(r"\b(k[A-Z]\w*)\s*(?:=|\{)", f.codigo):
                fim = f.codigo.find(";", m.end())
                self.constantes.setdefault(m.group(1), []).append((f, m.end(), fim))

    def textos(self, fonte, ini, fim, profundidade=0, vistos=None):
        """The literals of the expression fonte[ini:fim], with those of the
        constants it names, the text functions it calls and the local
        variables it passes on (their assignments earlier in the function)."""
        vistos = set() if vistos is None else vistos
        textos = fonte.literais_entre(ini, fim)
        if profundidade > 3:
            return textos
        trecho = fonte.codigo[ini:fim]
        for m in re.finditer(r"\b(k[A-Z]\w*)\b", trecho):
            if m.group(1) in FORA_DA_TABELA:
                continue
            for f, a, b in self.constantes.get(m.group(1), []):
                if (id(f), a) not in vistos:
                    vistos.add((id(f), a))
                    textos += self.textos(f, a, b, profundidade + 1, vistos)
        for m in re.finditer(r"(?<![.>\w])(\w+)\s*\(", trecho):  # functions, not methods
            for f, a, b in self.funcoes.get(m.group(1), []):
                if (id(f), a) not in vistos:
                    vistos.add((id(f), a))
                    textos += self.textos(f, a, b, profundidade + 1, vistos)
        # A local variable handed over whole: its assignments earlier in the function.
        m = re.fullmatch(r"\s*\(?\s*(?:[^,()]*,\s*)*([a-z]\w*)(?:\.c_str\(\))?\s*\)?\s*", trecho)
        if m:
            inicio_funcao = fonte.codigo.rfind("\n}", 0, ini)
            for d in re.finditer(r"\b%s\s*(?:\+=|=(?!=)|\{)" % re.escape(m.group(1)),
                                 fonte.codigo[inicio_funcao + 1:ini]):
                a = inicio_funcao + 1 + d.end()
                b = fonte.codigo.find(";", a)
                if (id(fonte), a) not in vistos:
                    vistos.add((id(fonte), a))
                    textos += self.textos(fonte, a, b, profundidade + 1, vistos)
        return textos


def textos_mensagem(programa, rel, fonte):
    """The message texts of one source file (rules 1 to 4 above)."""
    cod = fonte.codigo
    textos = []
    for m in re.finditer(r"\(", cod):
        nome = _nome_chamada(cod, m.start())
        if not nome:
            continue
        fim = fonte.fecha_parenteses(m.start())
        local = any(rel.startswith(p) for p in WRITERS_LOCAIS.get(nome, ()))
        if nome in WRITERS or local or (nome in STDERR_CALLS and re.search(r"\bstderr\b", cod[m.start():fim])):
            textos += programa.textos(fonte, m.start(), fim)
    for m in re.finditer(r"\bstd::cerr\b", cod):
        textos += programa.textos(fonte, m.start(), cod.find(";", m.end()))
    for m in re.finditer(r"\b(%s)\w*\s*(=|\{)" % "|".join(PREFIXOS_CONSTANTE), cod):
        textos += programa.textos(fonte, m.end(), cod.find(";", m.end()))
    for m in re.finditer(r"\b(?:%s)\w*\s*\([^;{}]*\)\s*(?:const\s*)?\{" % "|".join(PREFIXOS_FUNCAO), cod):
        abre = m.end() - 1
        textos += programa.textos(fonte, abre, fonte.fecha_parenteses(abre))
    textos += [t for _, _, t in fonte.literais if t.lstrip().startswith("###")]
    return textos


def _letras(texto):
    return sum(1 for c in texto if c.isalpha())


def _vale(parte):
    """A part worth finding: two words of letters at least (a lone word is
    a file name, a key or a value, and is part of a longer message)."""
    return sum(1 for palavra in parte.split() if _letras(palavra) >= 2) >= 2


def normalizar(texto):
    return re.sub(r"\s+", " ", texto).strip()


def partes(texto):
    """The fixed parts of a message text worth finding in the guide."""
    pedacos = re.split(r"[\r\n]+|%[-+ #0-9.]*(?:l|ll|z|h)?[sdiuxXfgcp]|%%|%[1-9]", texto)
    return [normalizar(p) for p in pedacos if _vale(p)]


def partes_das_fontes(raiz):
    """{part: [file, ...]} of every message part in the sources."""
    achadas = {}
    fontes = ler_fontes(raiz)
    programa = Programa(fontes)
    for rel, fonte in fontes.items():
        for texto in textos_mensagem(programa, rel, fonte):
            for p in partes(texto):
                achadas.setdefault(p, [])
                if rel not in achadas[p]:
                    achadas[p].append(rel)
    return achadas


def tabela_do_guia(texto_guia):
    """The guide's run-log table, between its markers, or None."""
    ini, fim = texto_guia.find(MARCA_INICIO), texto_guia.find(MARCA_FIM)
    if ini < 0 or fim < ini:
        return None
    return texto_guia[ini + len(MARCA_INICIO):fim]


def mensagens_da_tabela(tabela):
    """The message column (first cell's code spans) of every row."""
    mensagens = []
    for linha in tabela.splitlines():
        if not linha.startswith("|") or re.match(r"^\|[-\s|:]+\|?$", linha):
            continue
        primeira = linha.split("|")[1]
        for span in re.findall(r"`([^`]+)`", primeira):
            mensagens.append(span)
    return mensagens


def _composto(pedaco, literais):
    """Whether `pedaco` is made of consecutive runs of words each found in a
    literal of the sources (a message joins several literals); a run is two
    words at least, so that common words alone prove nothing."""
    palavras = pedaco.split()
    feito = [True] + [False] * len(palavras)
    for fim in range(1, len(palavras) + 1):
        feito[fim] = any(feito[ini] and " ".join(palavras[ini:fim]) in literais for ini in range(fim - 1))
    return feito[-1]


def verificar(raiz, guia):
    with open(guia, encoding="utf-8") as f:
        tabela = tabela_do_guia(f.read())
    if tabela is None:
        return ["%s: the markers %s and %s around the run-log table are missing" % (guia, MARCA_INICIO, MARCA_FIM)]
    achadas = partes_das_fontes(raiz)
    tabela_norm = normalizar(tabela.replace("\\|", "|"))
    problemas = []
    faltam = sorted((p, fs) for p, fs in achadas.items() if p not in tabela_norm)
    if faltam:
        problemas.append("%d message text(s) of the program are not in the run-log table of %s "
                         "(add a row: the message with its variable parts as \"%s\", what it means, what to do):"
                         % (len(faltam), guia, VARIAVEL))
        problemas += ["    %s    (%s)" % (p, ", ".join(fs)) for p, fs in faltam]
    literais = {normalizar(t) for f in ler_fontes(raiz).values() for _, _, t in f.literais}
    fontes_norm = " \u00b6 ".join(sorted(literais))
    antigas = []
    for mensagem in mensagens_da_tabela(tabela):
        for pedaco in normalizar(mensagem.replace("\\|", "|")).split(VARIAVEL):
            pedaco = pedaco.strip(" .;:,()\"'")
            if _vale(pedaco) and not _composto(pedaco, fontes_norm):
                antigas.append((pedaco, mensagem))
    if antigas:
        problemas.append("%d part(s) of messages in the run-log table of %s are no longer in the program's sources "
                         "(remove or correct the row):" % (len(antigas), guia))
        problemas += ["    %s    (row: %s)" % a for a in antigas]
    return problemas


def main(argv):
    if len(argv) == 3 and argv[1] == "--listar":
        for p, fs in sorted(partes_das_fontes(argv[2]).items()):
            print("%s\t%s" % (p, ", ".join(fs)))
        return 0
    if len(argv) not in (2, 3) or argv[1].startswith("-"):
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    raiz = argv[1]
    guia = argv[2] if len(argv) == 3 else os.path.join(raiz, "docs", "operacao.md")
    problemas = verificar(raiz, guia)
    for linha in problemas:
        print(linha)
    if not problemas:
        print("every message of the program is in the run-log table of %s" % guia)
    return 1 if problemas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
