#!/usr/bin/env python3
"""Checks that the program's --help, its manual page and docs/operacao.md
name the same command-line options and the same environment variables, and
that every option the command line takes and every VELTRAX_* variable the
program reads is among them.

    opcoes_ajuda.py <source tree> <program>    exit 0, or 1 with what is missing where

Where each one lists them:
  --help               options: the text before "Variáveis de ambiente:";
                       variables: the names that open a line of that part
                       (two blanks in, before the explanation)
  the manual page      the tags (the line after .TP) of OPTIONS and of
                       ENVIRONMENT
  docs/operacao.md     the first column of the table under "## Command line"
                       and of the table under "### Environment variables"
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

MAN = os.path.join("docs", "veltrax-integrador.1")
GUIA = os.path.join("docs", "operacao.md")
OPCAO = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*|TALU)(?![\w-])")
VARIAVEL = re.compile(r"(?<![\w-])([A-Za-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+|[A-Z]{2,}[A-Z0-9]*)(?![\w-])")
GETENV = ("getenv", "secure_getenv", "qgetenv", "qEnvironmentVariable", "qEnvironmentVariableIsSet",
          "qEnvironmentVariableIsEmpty", "qEnvironmentVariableIntValue")


def da_ajuda(programa):
    ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    r = subprocess.run([programa, "--help"], capture_output=True, text=True, env=ambiente, timeout=60)
    if r.returncode != 0:
        raise SystemExit("%s --help ended with exit code %d" % (programa, r.returncode))
    opcoes_txt, _, variaveis_txt = r.stdout.partition("Variáveis de ambiente:")
    variaveis = set()
    for linha in variaveis_txt.splitlines():
        if re.match(r"^  \S", linha):
            nomes = re.split(r"\s{2,}|:", linha.strip())[0]
            variaveis |= set(VARIAVEL.findall(nomes))
    return set(OPCAO.findall(opcoes_txt)), variaveis


def _roff(texto):
    texto = re.sub(r"\\f[BIRP]|\\f\(..|\\&|\\c", "", texto)
    return texto.replace("\\-", "-").replace("\\(em", "—").replace("\\e", "\\")


def da_man(caminho):
    with open(caminho, encoding="utf-8") as f:
        linhas = f.read().splitlines()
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
    opcoes = set(OPCAO.findall(" ".join(secoes.get("OPTIONS", []))))
    variaveis = set(VARIAVEL.findall(" ".join(secoes.get("ENVIRONMENT", []))))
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


def do_guia(caminho):
    with open(caminho, encoding="utf-8") as f:
        texto = f.read()
    linha_comando = _primeira_coluna(texto, "Command line")
    ambiente = _primeira_coluna(texto, "Environment variables")
    if linha_comando is None or ambiente is None:
        raise SystemExit("%s: the sections \"## Command line\" and \"### Environment variables\" (each with its "
                         "table) are missing" % caminho)
    return set(OPCAO.findall(linha_comando)) - {"VELTRAX_Integrador"}, set(VARIAVEL.findall(ambiente))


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
    ajuda_op, ajuda_var = da_ajuda(programa)
    man_op, man_var = da_man(os.path.join(raiz, MAN))
    guia_op, guia_var = do_guia(os.path.join(raiz, GUIA))
    fontes_op, fontes_var = das_fontes(raiz)
    return (comparar("option", {"--help": ajuda_op, MAN: man_op, GUIA: guia_op}, fontes_op) +
            comparar("environment variable", {"--help": ajuda_var, MAN: man_var, GUIA: guia_var}, fontes_var))


def main(argv):
    if len(argv) != 3:
        print("usage: opcoes_ajuda.py <source tree> <program>", file=sys.stderr)
        return 2
    problemas = verificar(argv[1], argv[2])
    for p in problemas:
        print(p)
    if not problemas:
        print("--help, %s and %s name the same options and environment variables" % (MAN, GUIA))
    return 1 if problemas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
