#!/usr/bin/env bash
# Checks the desktop integration files with the tools that desktops use to read them.
#   desktop-files-test.sh SOURCE_DIR entry|metainfo|install
# A missing tool fails the test: scripts/install-deps.sh installs it.
set -euo pipefail
src=$1
what=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

need() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (package $2)" >&2; exit 1; }
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# A folder name with every character that the desktop entry must quote or escape.
odd_dir='/opt/my diary/$HOME "q" `x` 100% back\slash'

case $what in
entry)
    need desktop-file-validate desktop-file-utils
    XDG_DATA_HOME="$tmp/data" bash "$src/scripts/install-desktop.sh" "$odd_dir" >/dev/null
    entry="$tmp/data/applications/hiyomicho.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejected the filled entry"
    grep -q '@' "$entry" && fail "a placeholder was left in the entry"
    # Exec: one quoted argument, escaped for the quotes and then for the string.
    expected_exec='Exec="/opt/my diary/\\$HOME \\"q\\" \\`x\\` 100%% back\\\\slash/hiyomicho"'
    grep -qxF "$expected_exec" "$entry" || fail "Exec is $(grep '^Exec=' "$entry"), expected $expected_exec"
    grep -qxF 'Path=/opt/my diary/$HOME "q" `x` 100% back\\slash' "$entry" || fail "Path is $(grep '^Path=' "$entry")"
    grep -qxF 'Name=ひよみ帳' "$entry" && grep -qxF 'Name[ja]=ひよみ帳' "$entry" && grep -qxF 'Icon=hiyomicho' "$entry" ||
        fail "name or icon"
    ;;
metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --pedantic "$src/res/linux/hiyomicho.metainfo.xml" ||
        fail "appstreamcli rejected the metainfo"
    ;;
install)
    # Into $XDG_DATA_HOME, twice: the second run must change nothing.
    export XDG_DATA_HOME="$tmp/data"
    bash "$src/scripts/install-desktop.sh" "$tmp/diary" >/dev/null
    for size in 16x16 32x32 48x48 128x128 256x256; do
        cmp -s "$src/res/linux/icons/hicolor/$size/apps/hiyomicho.png" "$tmp/data/icons/hicolor/$size/apps/hiyomicho.png" ||
            fail "icon $size not installed"
    done
    cmp -s "$src/res/linux/hiyomicho.metainfo.xml" "$tmp/data/metainfo/io.github.hiyomicho.metainfo.xml" ||
        fail "metainfo not installed"
    grep -qxF "Exec=\"$tmp/diary/hiyomicho\"" "$tmp/data/applications/hiyomicho.desktop" || fail "Exec"
    grep -qxF "Path=$tmp/diary" "$tmp/data/applications/hiyomicho.desktop" || fail "Path"
    before=$(cd "$tmp/data" && find . -type f ! -name '*.cache' -printf '%p %s %T@\n' | sort)
    sleep 0.05
    bash "$src/scripts/install-desktop.sh" "$tmp/diary" >/dev/null
    after=$(cd "$tmp/data" && find . -type f ! -name '*.cache' -printf '%p %s %T@\n' | sort)
    [[ $before == "$after" ]] || fail "a second install changed files: $(diff <(echo "$before") <(echo "$after"))"
    [[ -z $(find "$tmp/data" -name '*.XXXXXX' -o -name 'hiyomicho.desktop.*' -o -name '*.png.*') ]] ||
        fail "temporary files left behind"
    # A relative XDG_DATA_HOME is ignored for ~/.local/share.
    HOME="$tmp/home" XDG_DATA_HOME=relative bash "$src/scripts/install-desktop.sh" "$tmp/diary" >/dev/null
    [[ -f $tmp/home/.local/share/applications/hiyomicho.desktop && ! -e relative ]] || fail "relative XDG_DATA_HOME"
    # A folder name with a line break cannot be written into the entry: refused, nothing written.
    if HOME="$tmp/home2" XDG_DATA_HOME= bash "$src/scripts/install-desktop.sh" "$tmp/two
lines" 2>/dev/null; then
        fail "a folder name with a line break was accepted"
    fi
    [[ ! -e $tmp/home2 ]] || fail "files written for a refused folder"
    ;;
*)
    fail "unknown check $what"
    ;;
esac
echo "ok: $what"
