#!/usr/bin/env python3
"""Checks that the program's --help, its manual pages (English and
Brazilian Portuguese) and the operator's guide docs/operacao.md name the
same command-line options and the same environment variables, and that
every option the command line takes and every VELTRAX_* variable the
program reads is among them. The variables only tests set (VELTRAX_TESTE_*)
are the exception: they are named in the table under "### Test-only
environment variables" of docs/desenvolvimento.md, and nowhere in the
operator's texts.

    opcoes_ajuda.py <source tree> <program>    exit 0, or 1 with what is missing where

Where each one lists them:
  --help               options: the text before "Variáveis de ambiente:";
                       variables: the names that open a line of that part
                       (two blanks in, before the explanation)
  the manual pages     the tags (the line after .TP) of OPTIONS and of
                       ENVIRONMENT (OPÇÕES and AMBIENTE in Portuguese)
  docs/operacao.md     the first column of the table under "## Linha de
                       comando" and of the table under "### Variáveis de
                       ambiente"
  docs/desenvolvimento.md  the first column of the table under "### Test-only
                       environment variables"
  the sources          options: the literals "-x"/"--xyz" and "TALU" in the
                       code of startup/, status/ and app/TFPrincipal.cpp;
                       variables: every literal "VELTRAX_..." handed to
                       getenv (directly or through a constant), and every
                       literal that is a whole VELTRAX_ name not naming a
                       table or column of the host database
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fontes_cpp import ler_fontes  # noqa: E402

# Each manual page with the titles of its OPTIONS and ENVIRONMENT sections.
MANS = {os.path.join("docs", "veltrax-integrador.8"): ("OPTIONS", "ENVIRONMENT"),
        os.path.join("docs", "pt_BR", "veltrax-integrador.8"): ("OPÇÕES", "AMBIENTE")}
GUIA = os.path.join("docs", "operacao.md")
TITULOS_GUIA = ("Linha de comando", "Variáveis de ambiente")
DESENVOLVIMENTO = os.path.join("docs", "desenvolvimento.md")
TITULO_TESTES = "Test-only environment variables"
PREFIXO_TESTE = "VELTRAX_TESTE_"
OPCAO = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*|TALU)(?![\w-])")
VARIAVEL = re.compile(r"(?<![\w-])([A-Za-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+|[A-Z]{2,}[A-Z0-9]*)(?![\w-])")
GETENV = ("getenv", "secure_getenv", "qgetenv", "qEnvironmentVariable", "qEnvironmentVariableIsSet",
          "qEnvironmentVariableIsEmpty", "qEnvironmentVariableIntValue")


def texto_ajuda(programa):
    ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    r = subprocess.run([programa, "--help"], capture_output=True, text=True, env=ambiente, timeout=60)
    if r.returncode != 0:
        raise SystemExit("%s --help ended with exit code %d" % (programa, r.returncode))
    return r.stdout


def da_ajuda(texto):
    opcoes_txt, _, variaveis_txt = texto.partition("Variáveis de ambiente:")
    variaveis = set()
    for linha in variaveis_txt.splitlines():
        if re.match(r"^  \S", linha):
            nomes = re.split(r"\s{2,}|:", linha.strip())[0]
            variaveis |= set(VARIAVEL.findall(nomes))
    return set(OPCAO.findall(opcoes_txt)), variaveis


def _roff(texto):
    texto = re.sub(r"\\f[BIRP]|\\f\(..|\\&|\\c", "", texto)
    return texto.replace("\\-", "-").replace("\\(em", "—").replace("\\e", "\\")


def da_man(texto, titulos):
    linhas = texto.splitlines()
    secoes, secao, apos_tp = {}, None, False
    for linha in linhas:
        if linha.startswith(".SH"):
            secao = linha[3:].strip().strip('"').upper()
            continue
        if linha.startswith(".TP"):
            apos_tp = True
            continue
        if apos_tp and secao:
            secoes.setdefault(secao, []).append(_roff(re.sub(r"^\.(B|BR|I|IR|RB|BI)\s+", "", linha)))
        apos_tp = False
    opcoes = set(OPCAO.findall(" ".join(secoes.get(titulos[0], []))))
    variaveis = set(VARIAVEL.findall(" ".join(secoes.get(titulos[1], []))))
    return opcoes, variaveis


def _primeira_coluna(texto, titulo):
    m = re.search(r"^#+ %s\s*$" % re.escape(titulo), texto, re.M)
    if not m:
        return None
    celulas = []
    for linha in texto[m.end():].splitlines():
        if linha.startswith("#"):
            break
        if linha.startswith("|") and not re.match(r"^\|[-\s|:]+\|?$", linha):
            celulas.append(" ".join(re.findall(r"`([^`]+)`", linha.split("|")[1])))
    return " ".join(celulas)


def do_guia(texto, caminho):
    linha_comando = _primeira_coluna(texto, TITULOS_GUIA[0])
    ambiente = _primeira_coluna(texto, TITULOS_GUIA[1])
    if linha_comando is None or ambiente is None:
        raise SystemExit("%s: the sections \"## %s\" and \"### %s\" (each with its table) are missing"
                         % ((caminho,) + TITULOS_GUIA))
    return set(OPCAO.findall(linha_comando)) - {"VELTRAX_Integrador"}, set(VARIAVEL.findall(ambiente))


def do_desenvolvimento(texto, caminho):
    tabela = _primeira_coluna(texto, TITULO_TESTES)
    if tabela is None:
        raise SystemExit("%s: the section \"### %s\" (with its table) is missing" % (caminho, TITULO_TESTES))
    return set(VARIAVEL.findall(tabela))


def _ler(raiz, rel):
    with open(os.path.join(raiz, rel), encoding="utf-8") as f:
        return f.read()


def _objetos_banco(raiz):
    nomes = set()
    pasta = os.path.join(raiz, "hostdb", "sql")
    for nome in os.listdir(pasta) if os.path.isdir(pasta) else []:
        with open(os.path.join(pasta, nome), encoding="utf-8", errors="replace") as f:
            nomes |= set(re.findall(r"\bVELTRAX_[A-Z0-9_]+\b", f.read()))
    return nomes


def das_fontes(raiz):
    fontes = ler_fontes(raiz)
    opcoes = set()
    for rel, f in fontes.items():
        if rel.split(os.sep)[0] in ("startup", "status") or rel == os.path.join("app", "TFPrincipal.cpp"):
            opcoes |= {t for _, _, t in f.literais if re.fullmatch(r"--?[a-z][a-z-]*|TALU", t)}
    constantes, lidas = {}, set()
    for f in fontes.values():
        for m in re.finditer(r"\b(k\w*)\s*(?:=|\{)", f.codigo):
            for t in f.literais_entre(m.end(), f.codigo.find(";", m.end())):
                constantes[m.group(1)] = t
    for f in fontes.values():
        for m in re.finditer(r"\b(?:%s)\s*\(" % "|".join(GETENV), f.codigo):
            fim = f.fecha_parenteses(m.end() - 1)
            lidas |= set(f.literais_entre(m.end(), fim))
            lidas |= {constantes[n] for n in re.findall(r"\b(k\w*)\b", f.codigo[m.end():fim]) if n in constantes}
    variaveis = {v for v in lidas if v.startswith("VELTRAX_")}
    banco = _objetos_banco(raiz)
    for f in fontes.values():
        variaveis |= {t for _, _, t in f.literais if re.fullmatch(r"VELTRAX_[A-Z0-9_]+", t) and t not in banco}
    return opcoes, variaveis


def comparar(tipo, listas, exigidos):
    """Lines naming each item missing from a list; `exigidos` must be in all."""
    problemas = []
    todos = set().union(*listas.values()) | exigidos
    for item in sorted(todos):
        faltam = [nome for nome, itens in listas.items() if item not in itens]
        if faltam:
            onde = "read by the program" if item in exigidos else \
                "in " + ", ".join(n for n, i in listas.items() if item in i)
            problemas.append("%s %s (%s) is missing from %s" % (tipo, item, onde, ", ".join(faltam)))
    return problemas


def verificar(raiz, programa):
    textos = {"--help": texto_ajuda(programa), GUIA: _ler(raiz, GUIA)}
    opcoes, variaveis = {}, {}
    opcoes["--help"], variaveis["--help"] = da_ajuda(textos["--help"])
    for man, titulos in MANS.items():
        textos[man] = _ler(raiz, man)
        opcoes[man], variaveis[man] = da_man(textos[man], titulos)
    opcoes[GUIA], variaveis[GUIA] = do_guia(textos[GUIA], GUIA)
    fontes_op, fontes_var = das_fontes(raiz)
    de_teste = {v for v in fontes_var if v.startswith(PREFIXO_TESTE)}
    problemas = (comparar("option", opcoes, fontes_op) +
                 comparar("environment variable", {n: v - de_teste for n, v in variaveis.items()},
                          fontes_var - de_teste))
    # The variables only tests set: in the developer's guide, not in the operator's texts.
    desenvolvimento = do_desenvolvimento(_ler(raiz, DESENVOLVIMENTO), DESENVOLVIMENTO)
    for v in sorted(de_teste - desenvolvimento):
        problemas.append("environment variable %s (read by the program, for tests only) is missing from %s"
                         % (v, DESENVOLVIMENTO))
    for v in sorted(de_teste | desenvolvimento):
        onde = [n for n, t in textos.items() if re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(v), t)]
        if onde:
            problemas.append("environment variable %s is for tests only: it belongs in %s, not in %s"
                             % (v, DESENVOLVIMENTO, ", ".join(onde)))
    return problemas


def main(argv):
    if len(argv) != 3:
        print("usage: opcoes_ajuda.py <source tree> <program>", file=sys.stderr)
        return 2
    problemas = verificar(argv[1], argv[2])
    for p in problemas:
        print(p)
    if not problemas:
        print("--help, %s and %s name the same options and environment variables; the test-only ones are in %s"
              % (", ".join(MANS), GUIA, DESENVOLVIMENTO))
    return 1 if problemas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
