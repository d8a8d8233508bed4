# Sourced by the commands the service installer places beside the clean-up
# (verificar, carga-inicial): one installation as its service runs it.
#
# The installation NAME is read from its drop-in
# (/etc/systemd/system/veltrax-integrador@NAME.service.d/instalacao.conf,
# written by instalar-servico.sh): the program folder and the user. The
# command then runs as that user, in that folder, with the variables of
# /etc/veltrax-integrador/NAME.env and the path systemd gives a service,
# and takes the run lock the service's command takes (execucao.lock in the
# program folder, held by a run from its start to its end): with the
# embedded engine one process at a time may open the databases, so a
# command that waits for the lock never makes a run fail as a second copy,
# and a run that finds the lock taken waits for it.

unidades_servico=/etc/systemd/system
caminho_padrao=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# instalacao_ler NAME: sets pasta and usuario; returns 1 with a reason on
# standard error when there is no such installation.
instalacao_ler() {
  local nome=$1 conf linha
  if [[ ! $nome =~ ^[A-Za-z0-9_.-]+$ ]]; then
    echo "\"$nome\" is not an installation's name" >&2
    return 1
  fi
  conf=$unidades_servico/veltrax-integrador@$nome.service.d/instalacao.conf
  if [ ! -r "$conf" ]; then
    echo "there is no installation $nome ($conf is missing)" >&2
    return 1
  fi
  pasta=$(sed -n 's/^WorkingDirectory=//p' "$conf" | tail -n 1)
  usuario=$(sed -n 's/^User=//p' "$conf" | tail -n 1)
}

# ambiente_ler NAME: sets variaveis, the NAME=value assignments of the
# installation's environment file; returns 1 with a reason on standard
# error when it cannot be read.
ambiente_ler() {
  local env=/etc/veltrax-integrador/$1.env linha
  variaveis=()
  if [ -f "$env" ]; then
    [ -r "$env" ] || { echo "$env cannot be read by $(id -un)" >&2; return 1; }
    # One NAME=value a line, as systemd's EnvironmentFile reads them (no quotes).
    while IFS= read -r linha || [ -n "$linha" ]; do
      linha=${linha%$'\r'}
      [[ $linha =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] && variaveis+=("$linha")
    done <"$env"
  fi
  return 0
}

# como_usuario_servico <arguments of the command>: as root, runs this
# command again as the installation's user; as that user, returns 0; as
# anyone else, returns 1.
como_usuario_servico() {
  [ "$(id -un)" = "$usuario" ] && return 0
  [ "$(id -u)" -ne 0 ] || exec runuser -u "$usuario" -- "$0" "$@"
  return 1
}

# executar_programa <arguments>: the installation's program, as the service
# runs it (its folder, its variables, nothing else of this environment).
executar_programa() {
  cd "$pasta" && exec env -i PATH="$caminho_padrao" "${variaveis[@]}" ./VELTRAX_Integrador "$@"
}
