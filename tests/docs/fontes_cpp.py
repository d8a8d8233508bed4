"""Reading the program's C++ sources as the documentation checks need them:
the string literals (with their escapes decoded and adjacent literals
joined), where they stand, and the code with comments and literals blanked.

Only the program's own folders are read: tests, benchmarks, the stand-in
host database and the screenshot tool are not part of what an operator runs.
"""
import os
import re

PASTAS_FORA = {"tests", "bench", "hostdb", "tools", "build", "contrib", "docs", "scripts"}
EXTENSOES = (".cpp", ".h")


def arquivos_programa(raiz):
    """The program's source files under `raiz`, sorted, as paths relative to it."""
    achados = []
    for pasta, subpastas, arquivos in os.walk(raiz):
        rel = os.path.relpath(pasta, raiz)
        topo = rel.split(os.sep)[0]
        if rel == ".":
            subpastas[:] = [s for s in subpastas if s not in PASTAS_FORA and not s.startswith(".")]
            continue
        if topo in PASTAS_FORA or topo.startswith(".") or topo.startswith("build"):
            subpastas[:] = []
            continue
        for nome in arquivos:
            if nome.endswith(EXTENSOES):
                achados.append(os.path.join(rel, nome))
    return sorted(achados)


_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0", "a": "\a",
            "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def _decodificar(corpo):
    saida, i = [], 0
    while i < len(corpo):
        c = corpo[i]
        if c == "\\" and i + 1 < len(corpo):
            e = corpo[i + 1]
            if e == "x":
                m = re.match(r"[0-9a-fA-F]+", corpo[i + 2:])
                saida.append(chr(int(m.group(0), 16)) if m else "x")
                i += 2 + (len(m.group(0)) if m else 0)
                continue
            saida.append(_ESCAPES.get(e, e))
            i += 2
            continue
        saida.append(c)
        i += 1
    return "".join(saida)


class Fonte:
    """One source file: `codigo` is the text with comments and literals
    replaced by blanks (same length, so offsets agree); `literais` the string
    literals as (start, end, text), adjacent ones joined into one."""

    def __init__(self, texto):
        self.texto = texto
        codigo = list(texto)
        literais = []
        i, n = 0, len(texto)
        while i < n:
            c = texto[i]
            if texto.startswith("//", i):
                fim = texto.find("\n", i)
                fim = n if fim < 0 else fim
                codigo[i:fim] = " " * (fim - i)
                i = fim
            elif texto.startswith("/*", i):
                fim = texto.find("*/", i + 2)
                fim = n if fim < 0 else fim + 2
                codigo[i:fim] = [ch if ch == "\n" else " " for ch in texto[i:fim]]
                i = fim
            elif c == "R" and texto.startswith('R"', i) and (i == 0 or not (texto[i - 1].isalnum() or texto[i - 1] == "_")
                                                             or texto[i - 2:i] in ("u8",)):
                delim_fim = texto.find("(", i + 2)
                delim = texto[i + 2:delim_fim]
                fecha = texto.find(")" + delim + '"', delim_fim)
                fim = fecha + len(delim) + 2
                literais.append((i, fim, texto[delim_fim + 1:fecha]))
                codigo[i:fim] = [ch if ch == "\n" else " " for ch in texto[i:fim]]
                i = fim
            elif c == '"':
                j = i + 1
                while j < n and texto[j] != '"':
                    j += 2 if texto[j] == "\\" else 1
                literais.append((i, j + 1, _decodificar(texto[i + 1:j])))
                codigo[i:j + 1] = " " * (j + 1 - i)
                i = j + 1
            elif c == "'" and not (i > 0 and texto[i - 1].isalnum()):  # a character literal, not a digit separator
                j = i + 1
                while j < n and texto[j] != "'":
                    j += 2 if texto[j] == "\\" else 1
                codigo[i:j + 1] = " " * (j + 1 - i)
                i = j + 1
            else:
                i += 1
        self.codigo = "".join(codigo)
        self.literais = self._juntar(literais)

    def _juntar(self, literais):
        juntos = []
        for ini, fim, txt in literais:
            if juntos and self.codigo[juntos[-1][1]:ini].strip() == "":
                a, _, t = juntos[-1]
                juntos[-1] = (a, fim, t + txt)
            else:
                juntos.append((ini, fim, txt))
        return juntos

    def fecha_parenteses(self, abre):
        """Offset just after the ')' matching the '(' at `abre` (in the code)."""
        nivel = 0
        for k in range(abre, len(self.codigo)):
            ch = self.codigo[k]
            if ch in "([{":
                nivel += 1
            elif ch in ")]}":
                nivel -= 1
                if nivel == 0:
                    return k + 1
        return len(self.codigo)

    def literais_entre(self, ini, fim):
        return [t for a, b, t in self.literais if a >= ini and b <= fim]


def ler_fontes(raiz):
    fontes = {}
    for rel in arquivos_programa(raiz):
        with open(os.path.join(raiz, rel), encoding="utf-8") as f:
            fontes[rel] = Fonte(f.read())
    return fontes
