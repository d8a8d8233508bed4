#include "app/Uso.h"

#include <cstdio>

namespace app {

const char* const kTextoAjuda =
    "Uso: VELTRAX_Integrador [TALU | --sincronizar | --carga-inicial |\n"
    "                         --estado [--json | --verificar [--aviso MIN] [--critico MIN]] | --versao | --help]\n"
    "  (sem argumento)  abre a janela do Integrador (precisa de uma tela)\n"
    "  TALU             uma sincronização sem janela, como o TALU a inicia; código de saída 0\n"
    "  --sincronizar    a mesma sincronização, para um agendador (systemd, cron): cada motivo que a encerra\n"
    "                   e cada entrada do log na saída de erro; código de saída 0 quando a sincronização foi\n"
    "                   feita, 1 quando não pôde ser feita\n"
    "  --carga-inicial  carga inicial sem pergunta e sem janela; mensagens na saída padrão e no log;\n"
    "                   código de saída 0 quando a carga foi executada (concluída ou não), 1 quando recusada\n"
    "  --estado         o estado da sincronização (filas, última execução, carga inicial, pasta da fila, versão,\n"
    "                   última entrada do log), sem alterar nada; --json: em JSON; código de saída 0,\n"
    "                   1 (configuração ou banco), 3 (bancos em uso)\n"
    "    --verificar    uma linha para um sistema de monitoramento (Nagios, Icinga, Zabbix); código de saída\n"
    "                   0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN; --aviso e --critico: limites em minutos da\n"
    "                   entrada pendente mais antiga e do fim da última execução (padrão 60 e 240)\n"
    "  --versao         mostra a versão do programa (por exemplo 2.00) e termina, sem alterar nada\n"
    "  --help, -h       mostra esta ajuda\n"
    "Variáveis de ambiente:\n"
    "  VELTRAX_S3_ENDPOINT           esquema, host e porta do envio de anexos (armazenamento S3 próprio, testes)\n"
    "  VELTRAX_ATUALIZACAO_URL       endereço do bucket de atualizações e do transmissor (espelho próprio, testes)\n"
    "  VELTRAX_CARGA_INICIAL_ESPERA  segundos de espera da carga inicial pela nuvem (padrão 150)\n"
    "  VELTRAX_TRANSMISSOR_LIMITE    tempo limite de uma execução do transmissor, em minutos inteiros (padrão 30)\n"
    "  VELTRAX_BANCO_LIMITE          segundos que uma chamada ao banco de dados pode esperar (padrão 300)\n"
    "  VELTRAX_CARGA_INICIAL_LIMITE  o mesmo para os procedimentos de preparo da carga inicial (padrão 3600)\n"
    "  VELTRAX_LOGS_DIAS             dias que os logs e relatórios de erro são guardados (padrão 90; 0: sempre)\n"
    "  https_proxy, http_proxy, all_proxy (ou em maiúsculas): o proxy dos downloads,\n"
    "                                esquema://[usuário[:senha]@]host[:porta]\n"
    "  no_proxy (ou NO_PROXY)        hosts alcançados sem proxy\n"
    "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  a tela da janela\n"
    "  TZ                            o fuso horário das datas do log e do estado\n"
    "  VELTRAX_TESTE_CAIXAS          (testes) arquivo onde cada caixa anota título e texto e se fecha sozinha\n"
    "  VELTRAX_TESTE_LIMITE_ATUALIZADOR  (testes) segundos do teste de início do atualizador (padrão 60)\n";

void MostrarArgumentoDesconhecido(const std::string& argumento) {
    std::fprintf(stderr, "Argumento desconhecido: %s\n", argumento.c_str());
    std::fputs(kTextoAjuda, stderr);
}

}  // namespace app
