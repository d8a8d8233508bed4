#!/usr/bin/env python3
"""The documentation checks run on small made-up source trees: each way of
writing a message or reading a variable is found, and what is missing is
named, so that a check that quietly stops finding things fails here."""
import os
import stat
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mensagens_log  # noqa: E402
import opcoes_ajuda  # noqa: E402


def escrever(raiz, rel, texto):
    caminho = os.path.join(raiz, rel)
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent(texto))
    return caminho


def guia(linhas):
    return "# Guide\n\n<!-- mensagens:inicio -->\n| Message | Meaning | Action |\n|---|---|---|\n" + \
        "".join("| `%s` | m | a |\n" % l for l in linhas) + "<!-- mensagens:fim -->\n"


class MensagensLog(unittest.TestCase):
    # (source, the message part the check must find)
    CASOS = [
        ('void f(P& p) { p.GravarLog("Falha ao ler a fila. Erro: " + e); }', "Falha ao ler a fila. Erro:"),
        ('void f(C& c) { c.gravarLog(std::string("Entrada sem documento") + x); }', "Entrada sem documento"),
        ('inline constexpr const char* kLogNovo = "Transmissor ausente na pasta";', "Transmissor ausente na pasta"),
        ('inline constexpr const char* kMotivoGuarda =\n    "Sincronização recusada "\n    "pela guarda";',
         "Sincronização recusada pela guarda"),
        ('void f(P& p) {\n  const std::string texto = "Limite do banco atingido: " + n;\n  p.GravarLog(texto);\n}',
         "Limite do banco atingido:"),
        ('std::string LinhaResumo(int n) { return "Entradas enviadas nesta execução: " + n; }',
         "Entradas enviadas nesta execução:"),
        ('std::string textoX(int n) { return "Banco cheio demais agora"; }\n'
         'void f(P& p) { p.InformarMotivo(textoX(1)); }', "Banco cheio demais agora"),
        ('void f() { std::fprintf(stderr, "Sem acesso ao disco: %s\\n", m); }', "Sem acesso ao disco:"),
        ('void f() { std::cerr << "Pasta inexistente agora" << std::endl; }', "Pasta inexistente agora"),
        ('void f() { throw X("###  ERRO 9 ### Problema novo\\rDetalhe: " + a); }', "### ERRO 9 ### Problema novo"),
        ('void f(P& p) { p.log.RegistrarEntrada(R"(Entrada crua do log)"); }', "Entrada crua do log"),
    ]

    def test_each_way_of_writing_a_message_is_found_and_reported_when_missing(self):
        for fonte, parte in self.CASOS:
            with self.subTest(parte=parte), tempfile.TemporaryDirectory() as raiz:
                escrever(raiz, "sync/Novo.cpp", fonte)
                caminho = escrever(raiz, "docs/operacao.md", guia([]))
                self.assertIn(parte, mensagens_log.partes_das_fontes(raiz))
                problemas = mensagens_log.verificar(raiz, caminho)
                self.assertTrue(any(parte in p and "sync/Novo.cpp" in p for p in problemas), problemas)
                escrever(raiz, "docs/operacao.md", guia([parte.replace(":", ": …")]))
                self.assertEqual(mensagens_log.verificar(raiz, caminho), [])

    def test_texts_that_are_not_messages_are_left_out(self):
        with tempfile.TemporaryDirectory() as raiz:
            escrever(raiz, "export/Sql.cpp", '''
                // p.GravarLog("Comentário que não é mensagem");
                const char* kSql = "SELECT CODIGO FROM VELTRAX_FILA WHERE ENVIADO = 'F'";
                void f(Q& q) { q.set("VERSAO", std::string("texto qualquer de consulta")); }
                inline constexpr const char* kLogArquivo = "VELTRAX_Atualizador.log";
                ''')
            escrever(raiz, "tests/app/X.cpp", 'void t(P& p) { p.GravarLog("Mensagem de um teste só"); }')
            self.assertEqual(mensagens_log.partes_das_fontes(raiz), {})

    def test_a_row_whose_message_left_the_program_is_reported(self):
        with tempfile.TemporaryDirectory() as raiz:
            escrever(raiz, "sync/A.cpp", 'void f(P& p) { p.GravarLog("Execução terminada " + s + " sem erros"); }')
            caminho = escrever(raiz, "docs/operacao.md",
                               guia(["Execução terminada … sem erros", "Mensagem que saiu do programa"]))
            problemas = mensagens_log.verificar(raiz, caminho)
            self.assertEqual(len(problemas), 2, problemas)
            self.assertIn("Mensagem que saiu do programa", problemas[1])

    def test_a_guide_without_markers_is_reported(self):
        with tempfile.TemporaryDirectory() as raiz:
            caminho = escrever(raiz, "docs/operacao.md", "# Guide\n")
            self.assertIn("markers", mensagens_log.verificar(raiz, caminho)[0])


class OpcoesAjuda(unittest.TestCase):
    AJUDA = ("Uso: VELTRAX_Integrador [TALU | --sincronizar | --estado [--json]]\n"
             "  --estado         o estado\n"
             "Variáveis de ambiente:\n"
             "  VELTRAX_S3_ENDPOINT           o armazenamento\n"
             "  https_proxy, all_proxy (ou em maiúsculas): o proxy,\n"
             "                                esquema://host\n"
             "  no_proxy (ou NO_PROXY)        hosts sem proxy\n"
             "  TZ                            o fuso\n")
    MAN = (".TH X 1\n.SH OPTIONS\n.TP\n.B TALU\ntext --nao-conta\n.TP\n.B \\-\\-sincronizar\nx\n.TP\n"
           ".B \\-\\-estado\nx\n.TP\n.B \\-\\-json\nx\n.SH ENVIRONMENT\n.TP\n.B VELTRAX_S3_ENDPOINT\nx\n.TP\n"
           ".BR https_proxy \", \" all_proxy\nx\n.TP\n.BR no_proxy \" (or \" NO_PROXY )\nx\n.TP\n.B TZ\nx\n"
           ".SH EXAMPLES\n.TP\n.B \\-\\-nome\n")
    # The Portuguese page: the same, under its own section titles.
    MAN_PT = MAN.replace(".SH OPTIONS", ".SH OPÇÕES").replace(".SH ENVIRONMENT", ".SH AMBIENTE")
    GUIA = ("## Linha de comando\n\n| Linha de comando | O quê |\n|---|---|\n| `VELTRAX_Integrador TALU` | x |\n"
            "| `VELTRAX_Integrador --sincronizar` | x |\n| `VELTRAX_Integrador --estado [--json]` | x |\n\n"
            "### Variáveis de ambiente\n\n| Variável | O quê |\n|---|---|\n| `VELTRAX_S3_ENDPOINT` | x |\n"
            "| `https_proxy`, `all_proxy`, `no_proxy`, `NO_PROXY` | x |\n| `TZ` | x |\n")
    DESENVOLVIMENTO = ("## Test\n\n### Test-only environment variables\n\n| Variable | What |\n|---|---|\n"
                       "| `VELTRAX_TESTE_CAIXAS` | x |\n\n## Next\n")
    MAN_EN = next(m for m, titulos in opcoes_ajuda.MANS.items() if titulos[0] == "OPTIONS")
    MAN_PT_BR = next(m for m, titulos in opcoes_ajuda.MANS.items() if titulos[0] == "OPÇÕES")

    def arvore(self, raiz, ajuda=AJUDA, man=MAN, man_pt=MAN_PT, texto_guia=GUIA, desenvolvimento=DESENVOLVIMENTO):
        escrever(raiz, "startup/LinhaComando.cpp", '''
            Comando f(const std::string& a) {
                if (a == "--sincronizar") return S;  // "--comentario" does not count
                if (a == "--estado") return E;
                return J;
            }''')
        escrever(raiz, "status/ComandoEstado.cpp", 'bool j(const std::string& a) { return a == "--json"; }')
        escrever(raiz, "app/TFPrincipal.cpp", 'bool t(const std::string& a) { return a == "TALU"; }')
        escrever(raiz, "attachments/S3.cpp", 'const char* e() { return std::getenv("VELTRAX_S3_ENDPOINT"); }')
        escrever(raiz, "window/Caixas.cpp", 'const char* c() { return std::getenv("VELTRAX_TESTE_CAIXAS"); }')
        escrever(raiz, "hostdb/sql/dados.sql", "CREATE TABLE VELTRAX_FILA (CODIGO INTEGER);\n")
        escrever(raiz, "export/Fila.cpp", 'const char* kTabela = "VELTRAX_FILA";')
        escrever(raiz, self.MAN_EN, man)
        escrever(raiz, self.MAN_PT_BR, man_pt)
        escrever(raiz, opcoes_ajuda.GUIA, texto_guia)
        escrever(raiz, opcoes_ajuda.DESENVOLVIMENTO, desenvolvimento)
        programa = escrever(raiz, "programa.sh", "#!/bin/sh\ncat <<'FIM'\n" + ajuda + "FIM\n")
        os.chmod(programa, os.stat(programa).st_mode | stat.S_IXUSR)
        return programa

    def test_the_same_lists_everywhere_pass(self):
        with tempfile.TemporaryDirectory() as raiz:
            self.assertEqual(opcoes_ajuda.verificar(raiz, self.arvore(raiz)), [])

    def test_a_new_option_or_variable_in_the_code_must_be_everywhere(self):
        casos = [
            ("startup/Novo.cpp", 'bool n(const std::string& a) { return a == "--limpar"; }', "option --limpar"),
            ("sync/Limite.cpp", 'inline constexpr const char* kVariavelLimite = "VELTRAX_BANCO_LIMITE";\n'
             'int l() { return atoi(std::getenv(kVariavelLimite)); }', "environment variable VELTRAX_BANCO_LIMITE"),
            ("sync/Outra.cpp", 'const char* n() { return ler("VELTRAX_OUTRA_COISA"); }',
             "environment variable VELTRAX_OUTRA_COISA"),
        ]
        for rel, fonte, item in casos:
            with self.subTest(item=item), tempfile.TemporaryDirectory() as raiz:
                programa = self.arvore(raiz)
                escrever(raiz, rel, fonte)
                problemas = opcoes_ajuda.verificar(raiz, programa)
                self.assertEqual(len(problemas), 1, problemas)
                self.assertIn(item + " (read by the program) is missing from --help, ", problemas[0])

    def test_a_name_missing_from_one_document_is_named_with_the_document(self):
        casos = [
            ({"man": self.MAN.replace(".TP\n.B TZ\nx\n", "")}, "environment variable TZ", self.MAN_EN),
            ({"man_pt": self.MAN_PT.replace(".TP\n.B \\-\\-json\nx\n", "")}, "option --json", self.MAN_PT_BR),
            ({"texto_guia": self.GUIA.replace("| `VELTRAX_Integrador --estado [--json]` | x |\n", "")},
             "option --json", opcoes_ajuda.GUIA),
            ({"ajuda": self.AJUDA + "  VELTRAX_SO_NA_AJUDA           x\n"}, "environment variable VELTRAX_SO_NA_AJUDA",
             self.MAN_EN),
        ]
        for mudanca, item, documento in casos:
            with self.subTest(item=item), tempfile.TemporaryDirectory() as raiz:
                problemas = opcoes_ajuda.verificar(raiz, self.arvore(raiz, **mudanca))
                self.assertTrue(any(p.startswith(item) and documento in p.split("missing from")[1] for p in problemas),
                                problemas)

    def test_a_test_only_variable_lives_in_the_developers_guide_alone(self):
        # (change to the tree, the start of the one problem it must give)
        casos = [
            ({"desenvolvimento": self.DESENVOLVIMENTO.replace("| `VELTRAX_TESTE_CAIXAS` | x |\n", "")},
             "environment variable VELTRAX_TESTE_CAIXAS (read by the program, for tests only) is missing from " +
             opcoes_ajuda.DESENVOLVIMENTO),
            ({"ajuda": self.AJUDA + "  VELTRAX_TESTE_CAIXAS          (testes) x\n"},
             "environment variable VELTRAX_TESTE_CAIXAS is for tests only: it belongs in %s, not in --help"
             % opcoes_ajuda.DESENVOLVIMENTO),
            ({"texto_guia": self.GUIA + "\nPara testes, `VELTRAX_TESTE_CAIXAS`.\n"},
             "environment variable VELTRAX_TESTE_CAIXAS is for tests only: it belongs in %s, not in %s"
             % (opcoes_ajuda.DESENVOLVIMENTO, opcoes_ajuda.GUIA)),
            ({"man_pt": self.MAN_PT + ".SH NOTAS\nVELTRAX_TESTE_CAIXAS\n"},
             "environment variable VELTRAX_TESTE_CAIXAS is for tests only: it belongs in %s, not in %s"
             % (opcoes_ajuda.DESENVOLVIMENTO, self.MAN_PT_BR)),
        ]
        for mudanca, problema in casos:
            with self.subTest(problema=problema), tempfile.TemporaryDirectory() as raiz:
                problemas = opcoes_ajuda.verificar(raiz, self.arvore(raiz, **mudanca))
                self.assertEqual(len(problemas), 1, problemas)
                self.assertTrue(problemas[0].startswith(problema), problemas)


if __name__ == "__main__":
    unittest.main()
