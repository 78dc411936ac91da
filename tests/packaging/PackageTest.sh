#!/usr/bin/env bash
# The Debian package as a person gets it: built by scripts/package.sh, its contents checked, lintian
# clean, installed with apt, started under Xvfb as a plain user and as root with new home folders
# and once over a diary that scripts/run.sh made, then removed again, every diary left in place.
# Installs and removes the package on this machine, so it runs as root (as CI does) and refuses to
# run where the package is installed already. Everything it started or installed goes, also when a
# check fails.
#   PackageTest.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
installed() {
    dpkg-query -W -f='${Status}' hiyomicho 2>/dev/null | grep -q "install ok installed"
}

[[ $(id -u) -eq 0 ]] || fail "needs root: it installs the package with apt"
if installed; then
    fail "the hiyomicho package is installed on this machine; this test would remove it"
fi

work=$(mktemp -d /tmp/hiyomicho-package-test.XXXXXX)
chmod 0755 "$work" # the plain user's home folder is inside
xvfb_pid=
program_pid=
we_installed=
cleanup() {
    local status=$?
    if [[ -n $program_pid ]]; then
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -n $we_installed ]] && installed; then
        dpkg -r hiyomicho >/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

echo "== building the package"
deb=$(bash "$source_dir/scripts/package.sh" | tail -n 1)
[[ -f $deb && $deb == *.deb ]] || fail "package.sh printed no package file: $deb"
echo "$deb"

echo "== contents"
expected=(/usr/bin/hiyomicho /usr/lib/hiyomicho/hiyomicho /usr/share/applications/hiyomicho.desktop
          /usr/share/doc/hiyomicho/changelog.Debian.gz /usr/share/doc/hiyomicho/copyright
          /usr/share/man/man1/hiyomicho.1.gz /usr/share/metainfo/io.github.hiyomicho.metainfo.xml
          /usr/share/lintian/overrides/hiyomicho)
for png in "$source_dir"/res/linux/icons/hicolor/*/apps/hiyomicho.png; do
    expected+=("/usr/share/icons/hicolor/${png#"$source_dir"/res/linux/icons/hicolor/}")
done
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' | sort) ||
    fail "the package's files differ from the expected list (< expected, > in the package)"
dpkg-deb -x "$deb" "$work/extracted"
file "$work/extracted/usr/lib/hiyomicho/hiyomicho" | grep -q ", stripped" || fail "the program is not stripped"
[[ $(stat -c %a "$work/extracted/usr/bin/hiyomicho") == 755 ]] || fail "the launcher is not executable"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libc6 fonts-ipafont-gothic qt6-translations-l10n; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "no section"
man -l "$work/extracted/usr/share/man/man1/hiyomicho.1.gz" 2>/dev/null | grep -q -- "--export" ||
    fail "the manual page does not read"

echo "== lintian"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian reported the above"

echo "== installing with apt"
we_installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >/dev/null ||
    fail "apt could not install the package"
installed || fail "not installed after apt"
[[ $(command -v hiyomicho) == /usr/bin/hiyomicho ]] || fail "hiyomicho is not on the PATH"

echo "== starting it"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 150); do [[ -s $work/display ]] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
[[ $display != ":" ]] || fail "Xvfb did not start"

# Starts the installed program as `who` (root or nobody) with `home` as HOME from a shell's PATH,
# waits for the diary window and ends it as the end of a session does (it saves and writes its
# settings file).
start_and_end() {
    local who=$1 home=$2 run=() window=
    [[ $who == root ]] || run=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
        "${run[@]}" hiyomicho >"$work/program.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 600); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^ひよみ帳$' 2>/dev/null | head -n 1) || true
        [[ -n $window ]] && break
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $window ]] || { cat "$work/program.log" >&2; fail "no diary window as $who"; }
    kill -TERM "$program_pid"
    wait "$program_pid" || fail "the program as $who ended with status $?"
    program_pid=
}

# The diary folder after a start: mode, owner, the program's copy, a day file and the settings file.
check_diary() {
    local who=$1 home=$2 mode=$3 uid day
    uid=$([[ $who == root ]] && echo 0 || echo 65534)
    [[ $(stat -c %a "$home/hiyomicho") == "$mode" ]] || fail "$who: the diary folder is $(stat -c %a "$home/hiyomicho"), not $mode"
    [[ $(stat -c %u "$home/hiyomicho") == "$uid" ]] || fail "$who: the diary folder is not theirs"
    cmp -s /usr/lib/hiyomicho/hiyomicho "$home/hiyomicho/hiyomicho" || fail "$who: no copy of the installed program"
    [[ -f $home/hiyomicho/hiyomicho.ini ]] || fail "$who: no settings file in $home/hiyomicho"
    day=$(find "$home/hiyomicho" -maxdepth 1 -regextype egrep -regex '.*/[0-9]{6}\.txt' -printf '%f\n' | head -n 1)
    [[ -n $day ]] || fail "$who: no day file in $home/hiyomicho: $(ls -A "$home/hiyomicho")"
    [[ -z $(find /usr \( -name "$day" -o -iname hiyomicho.ini \) -print -quit) ]] ||
        fail "$who: a day file or settings file was written under /usr"
}

mkdir "$work/user" "$work/root"
chown 65534:65534 "$work/user"
start_and_end nobody "$work/user"
check_diary nobody "$work/user" 700
start_and_end root "$work/root"
check_diary root "$work/root" 700

# A diary that scripts/run.sh made: its folder mode, day files and settings stay; the program in it
# becomes the installed one, as after an upgrade of the package.
old="$work/old"
mkdir -p "$old/hiyomicho"
chmod 0750 "$old/hiyomicho"
printf '\x93\xfa\x8b\x4c' >"$old/hiyomicho/110905.txt"
printf '#!/bin/sh\nexit 3\n' >"$old/hiyomicho/hiyomicho"
chmod 0755 "$old/hiyomicho/hiyomicho"
chown -R 65534:65534 "$old"
start_and_end nobody "$old"
check_diary nobody "$old" 750
[[ $(od -An -tx1 "$old/hiyomicho/110905.txt" | tr -d ' \n') == 93fa8b4c ]] || fail "the earlier diary's day file changed"

echo "== removing it"
dpkg -r hiyomicho >/dev/null || fail "dpkg -r failed"
! installed || fail "still installed after dpkg -r"
for gone in /usr/bin/hiyomicho /usr/lib/hiyomicho /usr/share/man/man1/hiyomicho.1.gz /usr/share/applications/hiyomicho.desktop; do
    [[ ! -e $gone ]] || fail "$gone is still there after dpkg -r"
done
for home in "$work/user" "$work/root" "$work/old"; do
    [[ -f $home/hiyomicho/hiyomicho.ini ]] || fail "the diary in $home went with the package"
done
echo "PASS"
