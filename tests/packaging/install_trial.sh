#!/usr/bin/env bash
# Installs the package on this machine, runs the timer's service once over a
# demo stand-in database, then purges the package and removes what the
# trial created (the system user, its home), leaving the machine as it was.
# For a spare machine or container, as root; CTest never runs it.
#   install_trial.sh path/to/integracao-lumetra_VERSION_ARCH.deb
# Where systemd runs, the service is started with systemctl; elsewhere its
# ExecStart runs as its User, in its WorkingDirectory, with its Environment.
set -euo pipefail

deb=$(realpath "$1")
name=integracao-lumetra
home=/var/lib/$name
unit=/lib/systemd/system/$name.service

[ "$(id -u)" -eq 0 ] || { echo "install_trial.sh: run it as root" >&2; exit 2; }
if dpkg-query -W "$name" >/dev/null 2>&1 || getent passwd "$name" >/dev/null || [ -e "$home" ]; then
  echo "install_trial.sh: $name, its user or $home is already here; the trial would not leave the machine as it was" >&2
  exit 2
fi

unit_value() { sed -n "s/^$1=//p" "$unit" | tail -1; }

cleanup() {
  dpkg --purge "$name" >/dev/null 2>&1 || true
  if getent passwd "$name" >/dev/null; then
    rm -rf "/tmp/runtime-$(id -u "$name")"
    deluser --system --quiet "$name"
  fi
  rm -rf "$home"
}
trap cleanup EXIT

echo "== install"
dpkg -i "$deb"
echo "timer: $(systemctl is-enabled "$name.timer" 2>&1 || true)"
ls -l "/etc/$name/corvanta_db.ini" "/usr/lib/$name/corvanta_db.ini" "/usr/bin/$name"

echo "== the demo database at the configured path"
runuser -u "$name" -- corvanta-erpdb demo "$home/erp.db"

echo "== one run of $name.service"
status=0
if [ -d /run/systemd/system ]; then
  systemctl start "$name.service" || status=$?
  systemctl --no-pager status "$name.service" || true
  journalctl -a --no-pager -u "$name.service" | tail -5
else
  read -r -a environment <<<"$(unit_value Environment)"
  echo "no systemd here: ExecStart=$(unit_value ExecStart) as $(unit_value User) in $(unit_value WorkingDirectory)"
  (cd "$(unit_value WorkingDirectory)" &&
    runuser -u "$(unit_value User)" -- env -i PATH=/usr/bin:/bin "${environment[@]}" "$(unit_value ExecStart)") || status=$?
fi
echo "exit code: $status"
find "$home/out" -type f | sort
echo "select codigo_empresa, to_char(data_final,'YYYYMMDD'), automatico, nvl(mensagem_integracao,'-')
        from varko_ven.historico_lumetra;" | runuser -u "$name" -- corvanta-erpdb sql "$home/erp.db"

echo "== the operator enables the timer, then purges the package"
systemctl enable "$name.timer"
files=()
while read -r f; do
  if [ ! -d "$f" ]; then files+=("$f"); fi
done < <(dpkg -L "$name")
dpkg --purge "$name"
for f in "${files[@]}"; do
  if [ -e "$f" ] || [ -L "$f" ]; then echo "left behind: $f" >&2; status=1; fi
done
[ ! -e "/etc/$name" ] || { echo "left behind: /etc/$name" >&2; status=1; }
[ ! -e "/etc/systemd/system/timers.target.wants/$name.timer" ] || { echo "the timer link stayed" >&2; status=1; }
echo "trial: $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
exit "$status"
