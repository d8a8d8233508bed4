# Sourced by scripts/instalar-servico.sh: gives the service user access to
# files and folders that exist already, without taking any from anyone.
#
# The owner, the group and the mode of an existing path are never changed.
# Access the user lacks is granted, in this order:
# - the user joins the path's group when the group's permissions are
#   enough (never a group that holds administrative power, see
#   GRUPOS_PRIVILEGIADOS);
# - otherwise a POSIX ACL entry user:USER:PERMISSIONS (setfacl) is added.
#   The owner's, the group's and the others' entries are left as they are;
#   only the mask, the upper bound of the named entries that "ls -l" shows
#   in the group's place, grows to let the new entry through.
# Where neither can be done (the user owns the path but its owner bits
# lack the access, an access list's mask narrower than the access, no
# setfacl, a file system without ACLs), the script stops with the path, its
# owner and mode and what the operator can do.
#
# Every grant is printed and recorded in $CONCESSOES ("grupo GROUP" or
# "acl PATH" lines), which scripts/remover-servico.sh reads to take them
# back. Needs: $usuario (the service user) and falhar (scripts/comum.sh).

GRUPOS_PRIVILEGIADOS=" root sudo wheel adm admin disk shadow docker lxd kmem sys staff systemd-journal "
CONCESSOES_NOVAS=()

# tem_acesso <path> <r|rx|rw|rwx|x>: whether the service user has it now (as a
# fresh login of the user: group changes made meanwhile count).
tem_acesso() {
  local testes="true" i
  for ((i = 0; i < ${#2}; i++)); do testes+=" && test -${2:i:1} \"\$1\""; done
  runuser -u "$usuario" -- sh -c "$testes" _ "$1" 2>/dev/null
}

# cobre <bits such as rw-> <access such as rw>: whether the bits include it.
cobre() {
  local i
  for ((i = 0; i < ${#2}; i++)); do [[ $1 == *"${2:i:1}"* ]] || return 1; done
}

descrever() { stat -c "owner %U, group %G, mode %a" "$1"; }

registrar_concessao() { CONCESSOES_NOVAS+=("$1"); }

# conceder <path> <access>: grants the service user <access> to an existing
# path (the folders above it included, each for passing through).
conceder() {
  local caminho=$1 acesso=$2 pai=""
  local -a partes
  IFS=/ read -r -a partes <<<"${caminho#/}"
  local p
  for p in "${partes[@]:0:${#partes[@]}-1}"; do
    pai="$pai/$p"
    conceder_um "$pai" x
  done
  conceder_um "$caminho" "$acesso"
}

conceder_um() {
  local caminho=$1 acesso=$2
  tem_acesso "$caminho" "$acesso" && return 0
  local dono grupo acl grupo_bits mascara antes
  antes=$(descrever "$caminho")
  dono=$(stat -c %U "$caminho")
  grupo=$(stat -c %G "$caminho")
  local fazer="Give $usuario access to it yourself, or choose a folder the service may use."
  [ "$dono" != "$usuario" ] || falhar "$usuario owns $caminho ($(descrever "$caminho")) but its owner bits lack \"$acesso\"" \
    "Add them yourself (chmod u+$acesso $caminho) if that is right for the file, then run this script again."
  acl=$(getfacl -cp "$caminho" 2>/dev/null || true)
  grupo_bits=$(sed -n 's/^group::\([rwx-]*\).*/\1/p' <<<"$acl")
  [ -n "$grupo_bits" ] || grupo_bits=$(stat -c %A "$caminho" | cut -c5-7)
  mascara=$(sed -n 's/^mask::\([rwx-]*\).*/\1/p' <<<"$acl")
  if cobre "$grupo_bits" "$acesso" && { [ -z "$mascara" ] || cobre "$mascara" "$acesso"; } &&
    [[ $GRUPOS_PRIVILEGIADOS != *" $grupo "* ]] && [ "$(getent group "$grupo" | cut -d: -f3)" != 0 ]; then
    usermod -aG "$grupo" "$usuario"
    registrar_concessao "grupo $grupo"
    echo "granted: $usuario joins the group $grupo, for $caminho ($(descrever "$caminho"))"
    tem_acesso "$caminho" "$acesso" && return 0
  fi
  command -v setfacl >/dev/null 2>&1 || falhar "$usuario needs \"$acesso\" on $caminho ($(descrever "$caminho")), which takes an access list, and setfacl is missing" \
    "Install it (apt-get install acl) and run this script again; or: $fazer"
  [ -z "$mascara" ] || cobre "$mascara" "$acesso" || falhar "$usuario needs \"$acesso\" on $caminho ($(descrever "$caminho")), whose access list's mask ($mascara) would have to widen for everyone the list names" \
    "Add user:$usuario:$acesso to its list yourself (setfacl -m u:$usuario:$acesso $caminho) if that is right, then run this script again; or: $fazer"
  setfacl -m "u:$usuario:$acesso" "$caminho" 2>/dev/null || falhar "$usuario needs \"$acesso\" on $caminho ($(descrever "$caminho")), and its file system refused an access list entry" \
    "Mount the file system with ACL support, or: $fazer"
  registrar_concessao "acl $caminho"
  echo "granted: $usuario may \"$acesso\" $caminho (access list entry user:$usuario:$acesso; it had $antes)"
  tem_acesso "$caminho" "$acesso" || falhar "$usuario still cannot \"$acesso\" $caminho ($(descrever "$caminho")) after the grant" "$fazer"
}

# conceder_arvore <folder>: the folder and everything under it, for a
# program that writes there (folders rwx, files rw; links are not followed).
conceder_arvore() {
  local c
  conceder "$1" rwx
  while IFS= read -r -d '' c; do conceder_um "$c" rwx; done < <(find "$1" -mindepth 1 -type d -print0)
  while IFS= read -r -d '' c; do conceder_um "$c" rw; done < <(find "$1" -mindepth 1 -type f -print0)
}

# gravar_concessoes <file>: the grants recorded there before and now, one a
# line, written only when something was added.
gravar_concessoes() {
  local arquivo=$1 todas
  todas=$({ [ -f "$arquivo" ] && cat "$arquivo"; printf '%s\n' "${CONCESSOES_NOVAS[@]}"; } | sed '/^$/d' | sort -u)
  if [ ! -f "$arquivo" ] || [ "$todas" != "$(cat "$arquivo")" ]; then
    printf '%s\n' "$todas" >"$arquivo"
    chmod 0644 "$arquivo"
  fi
}
