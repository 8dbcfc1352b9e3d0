#!/usr/bin/env bash
# The Debian package, checked the way an operator meets it. One command per
# CTest test; "build" makes the package that the others read:
#   package_test.sh build     SOURCE BUILD WORK   builds WORK/*.deb with CPack
#   package_test.sh metadata  SOURCE BUILD WORK   control fields, dependencies, conffiles, scripts
#   package_test.sh contents  SOURCE BUILD WORK   the files, their modes and links
#   package_test.sh lintian   SOURCE BUILD WORK   no lintian errors, no hardening tags
#   package_test.sh hardening SOURCE BUILD WORK   hardening-check on the binaries and the driver
#   package_test.sh units     SOURCE BUILD WORK   the service and the timer, their hardening
#   package_test.sh run       SOURCE BUILD WORK   the unpacked program over the demo database
# Nothing is installed on the machine: the package is unpacked into
# temporary roots with dpkg-deb -x. ODBC_DRIVER_FILE names the ODBC driver
# library that the package must hold, when the project builds one.
set -eEuo pipefail
trap 'echo "FAILED: \"$BASH_COMMAND\" ended with an error (line $LINENO)" >&2' ERR

command=$1
source_dir=$2
build_dir=$3
work=$4
name=integracao-lumetra

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
}

deb_file() {
  local found=("$work"/${name}_*.deb)
  [ -f "${found[0]}" ] || { echo "no package in $work: the build test has not run" >&2; exit 1; }
  echo "${found[0]}"
}

unpack() {  # unpack DEB ROOT
  mkdir -p "$2"
  dpkg-deb -x "$1" "$2"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build() {
  rm -rf "$work"
  mkdir -p "$work"
  cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; echo "FAILED: cpack did not build the package" >&2; exit 1; }
  rm -rf "$work/_CPack_Packages"
  echo "built $(deb_file)"
}

# The Debian package that holds a library file, whichever of its names
# (through links, with or without the merged /usr) dpkg knows it by.
owning_package() {
  local real candidate
  real=$(readlink -f "$1")
  for candidate in "$1" "$real" "${1#/usr}" "${real#/usr}" "/usr$1" "/usr$real"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
  done
  echo "(no package)"
}

# The package's own facts: name, version of the newest changelog entry,
# this machine's architecture, the shared libraries its binaries need.
metadata() {
  local deb version arch
  deb=$(deb_file)
  version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$source_dir/packaging/changelog")
  arch=$(dpkg --print-architecture)
  local expected=(
    "Package=$name"
    "Version=$version"
    "Architecture=$arch"
    "Section=misc"
    "Priority=optional"
  )
  for pair in "${expected[@]}"; do
    local field=${pair%%=*} want=${pair#*=} got
    got=$(dpkg-deb --field "$deb" "$field")
    [ "$got" = "$want" ] || fail "the control field $field is '$got', expected '$want'"
  done

  # Every library a packaged binary links comes from a package named in Depends.
  local depends root=$scratch/root
  depends=$(dpkg-deb --field "$deb" Depends)
  echo "Depends: $depends"
  local depended
  depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
  unpack "$deb" "$root"
  grep -qx adduser <<<"$depended" || fail "Depends lacks adduser, which postinst uses to create the system user"
  local binary soname path owner libraries=$scratch/ldconfig
  ldconfig -p >"$libraries"
  while read -r binary; do
    while read -r soname; do
      path=$(awk -v so="$soname" '$1 == so && !found { print $NF; found = 1 }' "$libraries")
      [ -n "$path" ] || { fail "$binary links $soname, which this machine does not know"; continue; }
      owner=$(owning_package "$path")
      grep -qxF "$owner" <<<"$depended" \
        || fail "${binary#$root} links $soname from package $owner, which Depends does not name"
    done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done < <(find "$root" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)

  local control=$scratch/control
  dpkg-deb -e "$deb" "$control"
  [ "$(cat "$control/conffiles")" = "$(printf '/etc/%s/corvanta_db.ini\n/etc/%s/tela.conf' "$name" "$name")" ] \
    || fail "conffiles lists '$(tr '\n' ' ' <"$control/conffiles")', expected /etc/$name/corvanta_db.ini and tela.conf"
  local script
  for script in postinst prerm postrm; do
    [ -x "$control/$script" ] || { fail "the package has no executable $script"; continue; }
    sh -n "$control/$script" || fail "$script is not valid sh"
  done
  grep -q "adduser --system" "$control/postinst" || fail "postinst does not create a system user"
  finish
}

# path|kind|detail: kind f (regular file, detail = mode) or l (link, detail = target).
expected_contents() {
  cat <<EOF
./usr/lib/$name/$name|f|-rwxr-xr-x
./usr/lib/$name/corvanta_db.ini|l|/etc/$name/corvanta_db.ini
./usr/bin/$name|l|../lib/$name/$name
./usr/bin/corvanta-erpdb|f|-rwxr-xr-x
./etc/$name/corvanta_db.ini|f|-rw-r--r--
./lib/systemd/system/$name.service|f|-rw-r--r--
./lib/systemd/system/$name.timer|f|-rw-r--r--
./lib/systemd/system/$name-tela.service|f|-rw-r--r--
./etc/$name/tela.conf|f|-rw-r--r--
./usr/lib/$name/tela-servico|f|-rwxr-xr-x
./usr/lib/$name/tela-web|f|-rwxr-xr-x
./usr/lib/$name/tela-certificado|f|-rwxr-xr-x
./usr/sbin/$name-tela-senha|f|-rwxr-xr-x
./usr/share/man/man8/$name-tela-senha.8.gz|f|-rw-r--r--
./usr/share/$name/tela-web/index.html|f|-rw-r--r--
./usr/share/$name/tela-web/vnc.html|l|/usr/share/novnc/vnc.html
./usr/share/$name/tela-web/app|l|/usr/share/novnc/app
./usr/share/$name/tela-web/core|l|/usr/share/novnc/core
./usr/share/$name/tela-web/vendor|l|/usr/share/novnc/vendor
./usr/share/doc/$name/operations.md|f|-rw-r--r--
./usr/share/doc/$name/README.md|f|-rw-r--r--
./usr/share/doc/$name/copyright|f|-rw-r--r--
./usr/share/doc/$name/changelog.gz|f|-rw-r--r--
./usr/share/man/man1/$name.1.gz|f|-rw-r--r--
./usr/share/man/man1/corvanta-erpdb.1.gz|f|-rw-r--r--
EOF
  if [ -n "${ODBC_DRIVER_FILE:-}" ]; then
    echo "./usr/lib/$name/$ODBC_DRIVER_FILE|f|-rw-r--r--"
  fi
}

contents() {
  local deb listing
  deb=$(deb_file)
  listing=$scratch/contents
  dpkg-deb --contents "$deb" >"$listing"
  local path kind detail line
  while IFS='|' read -r path kind detail; do
    line=$(awk -v p="$path" '$6 == p' "$listing")
    if [ -z "$line" ]; then fail "the package lacks $path"; continue; fi
    case $kind in
      f) [ "$(awk '{print $1}' <<<"$line")" = "$detail" ] || fail "$path is '$line', expected mode $detail" ;;
      l) [ "$(awk '{print $1, $7, $8}' <<<"$line")" = "lrwxrwxrwx -> $detail" ] \
           || fail "$path is '$line', expected a link to $detail" ;;
    esac
  done < <(expected_contents)
  local others
  others=$(awk '$2 != "root/root"' "$listing")
  [ -z "$others" ] || fail "not owned by root: $others"
  local root=$scratch/root binary
  unpack "$deb" "$root"
  for binary in "$root/usr/lib/$name/$name" "$root/usr/bin/corvanta-erpdb"; do
    [ -z "$(readelf -S "$binary" | grep '\.debug_info')" ] || fail "${binary#$root} is not stripped"
  done
  finish
}

lintian_check() {
  local deb report
  deb=$(deb_file)
  report=$scratch/lintian
  lintian --tag-display-limit 0 "$deb" >"$report" 2>&1 || true
  cat "$report"
  local errors
  errors=$(grep -c '^E:' "$report" || true)
  [ "$errors" -eq 0 ] || fail "lintian reports $errors error(s) (above)"
  grep -q '^W:' "$report" && echo "lintian warnings (accepted): $(grep '^W:' "$report" | awk '{print $3}' | sort -u | tr '\n' ' ')"
  local hardening
  hardening=$(awk '$3 ~ /^hardening-/' "$report")
  [ -z "$hardening" ] || fail "lintian finds binaries built without Debian's hardening: $hardening"
  finish
}

# The packaged executables and the driver library carry the protections of
# Debian's hardening flags that hardening-check knows: PIE, stack
# protector, fortified calls, RELRO, immediate binding. Control-flow
# protection is compiled in but cannot be marked on the binaries where the
# C library's start files lack the mark (Debian 12): not asked for there.
hardening() {
  local deb root binary
  deb=$(deb_file)
  root=$scratch/root
  unpack "$deb" "$root"
  command -v hardening-check >/dev/null || { fail "hardening-check is not installed: scripts/bootstrap installs devscripts"; finish; }
  local exemptions=() crt
  crt=$(gcc -print-file-name=Scrt1.o)
  readelf -n "$crt" 2>/dev/null | grep -q 'x86 feature: IBT' || exemptions=(--nocfprotection)
  for binary in "$root/usr/lib/$name/$name" "$root/usr/bin/corvanta-erpdb" ${ODBC_DRIVER_FILE:+"$root/usr/lib/$name/$ODBC_DRIVER_FILE"}; do
    hardening-check "${exemptions[@]}" "$binary" || fail "hardening-check finds ${binary#$root} unprotected (above)"
  done
  finish
}

# A unit file's value of KEY in SECTION (the last one wins, as systemd reads it).
unit_value() {  # unit_value FILE SECTION KEY
  awk -v s="[$2]" -v k="$3" '
    /^\[/ { in_s = ($0 == s) }
    in_s && index($0, k "=") == 1 { v = substr($0, length(k) + 2) }
    END { print v }' "$1"
}

units() {
  local deb root service timer
  deb=$(deb_file)
  root=$scratch/root
  unpack "$deb" "$root"
  service=$root/lib/systemd/system/$name.service
  timer=$root/lib/systemd/system/$name.timer
  tela=$root/lib/systemd/system/$name-tela.service

  if command -v systemd-analyze >/dev/null; then
    # The units are read inside the root, beside this machine's targets they
    # depend on; any remark (an unknown key, a bad time) counts as a failure.
    local target
    for target in /lib/systemd/system/*.target; do cp -n "$target" "$root/lib/systemd/system/"; done
    systemd-analyze verify --root="$root" "$name.service" "$name.timer" "$name-tela.service" 2>&1 | tee "$scratch/verify" || true
    [ ! -s "$scratch/verify" ] || fail "systemd-analyze verify objects to the units (above)"
    # The service's hardening as systemd rates it, from the unit file alone:
    # an exposure of 2.0 or lower.
    local exposure
    systemd-analyze security --offline=yes --no-pager "$service" >"$scratch/security" 2>&1 || true
    grep '✗' "$scratch/security" || true
    exposure=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' "$scratch/security")
    echo "exposure: ${exposure:-none}"
    [ -n "$exposure" ] || fail "systemd-analyze security rated nothing: $(cat "$scratch/security")"
    [ -z "$exposure" ] || awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' \
      || fail "the service's exposure is $exposure, more than 2.0"
  else
    fail "systemd-analyze is not installed: scripts/bootstrap installs systemd"
  fi

  # What the operator relies on: one run a day at 02:00 as the system user,
  # without a display, its errors in the journal, disabled until enabled.
  # A run that hangs is stopped; the extract folders of the guide's examples
  # stay writable under the read-only file system.
  local expected=(
    "$service|Service|Type|oneshot"
    "$service|Service|User|$name"
    "$service|Service|ExecStart|/usr/bin/$name"
    "$service|Service|StandardError|journal"
    "$service|Service|Environment|QT_QPA_PLATFORM=offscreen LANG=pt_BR.UTF-8"
    "$service|Service|TimeoutStartSec|2h"
    "$service|Service|StateDirectory|$name"
    "$service|Service|WorkingDirectory|/var/lib/$name"
    "$service|Service|ProtectSystem|strict"
    "$service|Service|ReadWritePaths|-/srv/lumetra"
    "$service|Install|WantedBy|"
    "$timer|Timer|OnCalendar|*-*-* 02:00:00"
    "$timer|Timer|Persistent|true"
    "$timer|Install|WantedBy|timers.target"
    "$tela|Service|User|$name"
    "$tela|Service|Group|$name"
    "$tela|Service|ExecStart|/usr/lib/$name/tela-servico"
    "$tela|Service|EnvironmentFile|/etc/$name/tela.conf"
    "$tela|Service|RuntimeDirectoryMode|0700"
    "$tela|Service|PrivateTmp|yes"
    "$tela|Install|WantedBy|multi-user.target"
  )
  local entry file section key want got
  for entry in "${expected[@]}"; do
    IFS='|' read -r file section key want <<<"$entry"
    got=$(unit_value "$file" "$section" "$key")
    [ "$got" = "$want" ] || fail "$(basename "$file") [$section] $key is '$got', expected '$want'"
  done
  grep -q '^UnsetEnvironment=.*DISPLAY' "$service" || fail "the service keeps the caller's DISPLAY"
  local exec unit
  for unit in "$service" "$tela"; do
    exec=$(unit_value "$unit" Service ExecStart)
    [ -x "$root$exec" ] || fail "$(basename "$unit"): ExecStart=$exec is not a program of the package"
  done
  # The postinst makes the certificate and enables no unit: the dialog in a
  # browser stays off until the operator turns it on.
  local control=$scratch/control
  dpkg-deb -e "$deb" "$control"
  grep -q "tela-certificado" "$control/postinst" || fail "postinst makes no certificate for $name-tela.service"
  ! grep -q "systemctl.*enable" "$control/postinst" || fail "postinst enables a unit"
  finish
}

# Runs the program as the packaged service does: its ExecStart through the
# link on the PATH, the variables the unit removes removed and the ones it
# sets set. Its files must be those of the program in the build tree, byte
# for byte, over the same database.
run_program() {  # run_program PROGRAM STDERR
  local service=$scratch/root/lib/systemd/system/$name.service unset=() variable
  for variable in $(unit_value "$service" Service UnsetEnvironment); do unset+=(-u "$variable"); done
  # shellcheck disable=SC2046 # the unit's assignments are words of their own
  (cd / && env "${unset[@]}" $(unit_value "$service" Service Environment) "$1") 2>"$2"
}

run() {
  local deb root db
  deb=$(deb_file)
  root=$scratch/root
  unpack "$deb" "$root"
  db=$scratch/data/erp.db
  mkdir -p "$scratch/data"
  "$root/usr/bin/corvanta-erpdb" demo "$db" >/dev/null

  # The link beside the program names the machine's /etc; in this root it
  # names the root's own copy of the shipped file, its comments kept.
  local link=$root/usr/lib/$name/corvanta_db.ini conf=$root/etc/$name/corvanta_db.ini
  [ "$(readlink "$link")" = "/etc/$name/corvanta_db.ini" ] || fail "the configuration link names '$(readlink "$link")'"
  ln -sfn "$conf" "$link"
  sed -i "s|^Server Name=.*|Server Name=$db|" "$conf"
  grep -qx "Server Name=$db" "$conf" || fail "the shipped configuration has no Server Name line"

  local status=0
  run_program "$root/usr/bin/$name" "$scratch/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "the packaged program ended with exit code $status: $(cat "$scratch/stderr")"
  [ ! -s "$scratch/stderr" ] || fail "the packaged program wrote to standard error: $(cat "$scratch/stderr")"

  local yesterday files
  yesterday=$(date -d yesterday +%Y%m%d)
  files=$(cd "$scratch/data/out" && find . -type f | sort)
  echo "files written:"; sed 's/^/  /' <<<"$files"
  local companies
  companies=$(echo "select count(*) from varko_fis.empresa e where exists
                      (select 1 from varko_ven.produto_lumetra p where p.codigo_empresa = e.codigo_empresa);" \
    | "$root/usr/bin/corvanta-erpdb" sql "$db" | tr -dc '0-9')
  [ "$companies" -gt 0 ] || fail "the demo database has no taking-part company"
  [ "$(wc -l <<<"$files")" -eq $((5 * companies)) ] || fail "expected five files for each of $companies companies"
  local undated
  undated=$(grep -v "_${yesterday}\.txt$" <<<"$files" || true)
  [ -z "$undated" ] || fail "files not dated yesterday ($yesterday): $undated"

  local history
  history=$(echo "select automatico, to_char(data_inicial,'YYYYMMDD'), nvl(mensagem_integracao,'-') from varko_ven.historico_lumetra;" \
    | "$root/usr/bin/corvanta-erpdb" sql "$db")
  echo "history: $history"
  [ "$(grep -c "1.*$yesterday.*-" <<<"$history")" -eq "$companies" ] \
    || fail "expected $companies history rows of an automatic run over $yesterday without a message"

  cp -r "$scratch/data/out" "$scratch/packaged"
  find "$scratch/data/out" -type f -delete
  mkdir -p "$scratch/reference"
  cp "$build_dir/bin/$name" "$scratch/reference/"
  printf '[Banco Dados]\nServer Name=%s\n' "$db" >"$scratch/reference/corvanta_db.ini"
  run_program "$scratch/reference/$name" "$scratch/reference.stderr" || fail "the build tree's program failed"
  diff -r "$scratch/packaged" "$scratch/data/out" >&2 \
    || fail "the packaged program's files differ from the build tree's program's files"
  finish
}

case $command in
  build) build ;;
  metadata) metadata ;;
  contents) contents ;;
  lintian) lintian_check ;;
  hardening) hardening ;;
  units) units ;;
  run) run ;;
  *) echo "unknown command $command" >&2; exit 2 ;;
esac
