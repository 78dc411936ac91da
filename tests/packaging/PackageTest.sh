#!/usr/bin/env bash
# The Debian package as a person gets it: built by scripts/package.sh, its contents checked, lintian
# clean, installed with apt, started under Xvfb as a plain user and as root with new home folders,
# on a home mounted noexec, and once over a diary that an earlier version made (with its copy of
# the program and its settings file in it), then removed again, every diary left in place.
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
noexec_home=
cleanup() {
    local status=$?
    if [[ -n $noexec_home ]]; then
        umount "$noexec_home" 2>/dev/null || true
    fi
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
grep -q -- '--dir "$HOME/hiyomicho"' "$work/extracted/usr/bin/hiyomicho" ||
    fail "the launcher does not name the diary with --dir"
if grep -Eq '^[^#]*\<(cp|install|ln|mv)\>' "$work/extracted/usr/bin/hiyomicho"; then
    fail "the launcher still copies, moves or links something"
fi
[[ $(dpkg-deb -f "$deb" Recommends) == *gocryptfs* ]] || fail "Recommends lacks gocryptfs"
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

# The diary folder after a start: mode, owner, no program in it, a day file, and the settings file
# in the configuration folder.
check_diary() {
    local who=$1 home=$2 mode=$3 uid day
    uid=$([[ $who == root ]] && echo 0 || echo 65534)
    [[ $(stat -c %a "$home/hiyomicho") == "$mode" ]] || fail "$who: the diary folder is $(stat -c %a "$home/hiyomicho"), not $mode"
    [[ $(stat -c %u "$home/hiyomicho") == "$uid" ]] || fail "$who: the diary folder is not theirs"
    if cmp -s /usr/lib/hiyomicho/hiyomicho "$home/hiyomicho/hiyomicho"; then
        fail "$who: the installed program was copied into the diary folder"
    fi
    [[ -f $home/.config/hiyomicho/hiyomicho.ini ]] || fail "$who: no settings file in $home/.config/hiyomicho"
    [[ $(stat -c %u "$home/.config/hiyomicho/hiyomicho.ini") == "$uid" ]] || fail "$who: the settings file is not theirs"
    day=$(find "$home/hiyomicho" -maxdepth 1 -regextype egrep -regex '.*/[0-9]{6}\.txt' -printf '%f\n' | head -n 1)
    [[ -n $day ]] || fail "$who: no day file in $home/hiyomicho: $(ls -A "$home/hiyomicho")"
    [[ -z $(find /usr \( -name "$day" -o -iname hiyomicho.ini \) -print -quit) ]] ||
        fail "$who: a day file or settings file was written under /usr"
}

mkdir "$work/user" "$work/root"
chown 65534:65534 "$work/user"

# --help and --version print and touch nothing: no diary folder, no settings folder.
for option in --help --version; do
    env -i HOME="$work/user" PATH=/usr/bin:/bin LANG=C.UTF-8 setpriv --reuid=65534 --regid=65534 --clear-groups -- \
        hiyomicho "$option" >"$work/option.out" || fail "hiyomicho $option ended with status $?"
    [[ -s $work/option.out ]] || fail "hiyomicho $option printed nothing"
    [[ -z $(ls -A "$work/user") ]] || fail "hiyomicho $option made: $(ls -A "$work/user")"
done

start_and_end nobody "$work/user"
check_diary nobody "$work/user" 700
start_and_end root "$work/root"
check_diary root "$work/root" 700

# A home mounted noexec, a common hardening: nothing in it needs to run.
noexec_home="$work/noexec"
mkdir "$noexec_home"
mount -t tmpfs -o noexec,nosuid,nodev,size=64m,mode=0755,uid=65534,gid=65534 tmpfs "$noexec_home" ||
    fail "could not mount a tmpfs noexec for the home folder"
start_and_end nobody "$noexec_home"
check_diary nobody "$noexec_home" 700

# A diary that an earlier version made: its folder mode, day files and settings file stay, the
# copy of the program in it is left alone and not started, and its settings are read once into
# the machine's settings file.
old="$work/old"
mkdir -p "$old/hiyomicho"
chmod 0750 "$old/hiyomicho"
printf '\x93\xfa\x8b\x4c' >"$old/hiyomicho/110905.txt"
printf '#!/bin/sh\nexit 3\n' >"$old/hiyomicho/hiyomicho"
chmod 0755 "$old/hiyomicho/hiyomicho"
printf '[Earlier]\r\nMark=1\r\n' >"$old/hiyomicho/hiyomicho.ini"
chown -R 65534:65534 "$old"
old_copy=$(sha256sum <"$old/hiyomicho/hiyomicho")
old_settings=$(sha256sum <"$old/hiyomicho/hiyomicho.ini")
start_and_end nobody "$old"
check_diary nobody "$old" 750
[[ $(od -An -tx1 "$old/hiyomicho/110905.txt" | tr -d ' \n') == 93fa8b4c ]] || fail "the earlier diary's day file changed"
[[ $(sha256sum <"$old/hiyomicho/hiyomicho") == "$old_copy" ]] || fail "the earlier copy of the program was changed"
[[ $(sha256sum <"$old/hiyomicho/hiyomicho.ini") == "$old_settings" ]] || fail "the earlier settings file changed"
grep -q '^Mark=1' "$old/.config/hiyomicho/hiyomicho.ini" ||
    fail "the earlier settings were not read into the machine's settings file"

echo "== removing it"
dpkg -r hiyomicho >/dev/null || fail "dpkg -r failed"
! installed || fail "still installed after dpkg -r"
for gone in /usr/bin/hiyomicho /usr/lib/hiyomicho /usr/share/man/man1/hiyomicho.1.gz /usr/share/applications/hiyomicho.desktop; do
    [[ ! -e $gone ]] || fail "$gone is still there after dpkg -r"
done
for home in "$work/user" "$work/root" "$work/old" "$noexec_home"; do
    [[ -n $(find "$home/hiyomicho" -name '*.txt') && -f $home/.config/hiyomicho/hiyomicho.ini ]] ||
        fail "the diary in $home went with the package"
done
echo "PASS"
