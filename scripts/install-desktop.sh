#!/usr/bin/env bash
# Installs the desktop entry, the AppStream metadata and the icons of ひよみ帳 for the current user,
# so that the program shows up in the desktop's application menu with its icon.
#
#   scripts/install-desktop.sh DIARY_DIR
#
# DIARY_DIR is the folder that holds the installed program (DIARY_DIR/hiyomicho); the program keeps
# its day files and settings there, so the menu entry starts it in that folder. Files go under
# $XDG_DATA_HOME (default ~/.local/share). Running it again with the same folder changes nothing.
set -euo pipefail

if (($# != 1)) || [[ -z $1 ]]; then
    echo "usage: $0 DIARY_DIR" >&2
    exit 2
fi
dir=$(realpath -m -- "$1")
if [[ $dir == *[[:cntrl:]]* ]]; then
    # A desktop entry cannot carry a line break inside a value.
    echo "$0: the folder name holds a control character: $dir" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
linux="$here/../res/linux"

data_home=${XDG_DATA_HOME:-}
if [[ $data_home != /* ]]; then
    # Relative values are invalid and must be ignored.
    data_home="$HOME/.local/share"
fi

# Exec holds one quoted argument: inside the quotes ", `, $ and \ take a backslash; then the whole
# value is a desktop-entry string, where every backslash is doubled, and % is doubled for the field
# codes.
quoted="$dir/hiyomicho"
quoted=${quoted//\\/\\\\}
quoted=${quoted//\"/\\\"}
quoted=${quoted//\`/\\\`}
quoted=${quoted//\$/\\\$}
exec_value="\"$quoted\""
exec_value=${exec_value//\\/\\\\}
exec_value=${exec_value//%/%%}
path_value=${dir//\\/\\\\}

# Writes stdin to $1 only when the bytes differ, through a temporary file in the same folder, so a
# repeated install leaves the files (and their times) alone and an interrupted one leaves no half file.
install_bytes() {
    local target=$1 mode=$2 tmp
    mkdir -p "$(dirname "$target")"
    tmp=$(mktemp "$target.XXXXXX")
    cat >"$tmp"
    chmod "$mode" "$tmp"
    if [[ -f $target ]] && cmp -s "$tmp" "$target"; then
        rm -f "$tmp"
    else
        mv -f "$tmp" "$target"
    fi
}

desktop_entry() {
    local line
    while IFS= read -r line || [[ -n $line ]]; do
        [[ $line == \#* ]] && continue
        line=${line//@EXEC@/"$exec_value"}
        line=${line//@PATH@/"$path_value"}
        printf '%s\n' "$line"
    done <"$linux/hiyomicho.desktop"
}

desktop_entry | install_bytes "$data_home/applications/hiyomicho.desktop" 644
install_bytes "$data_home/metainfo/io.github.hiyomicho.metainfo.xml" 644 <"$linux/hiyomicho.metainfo.xml"
for png in "$linux"/icons/hicolor/*/apps/hiyomicho.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    install_bytes "$data_home/icons/hicolor/$size/apps/hiyomicho.png" 644 <"$png"
done

# Menus and icon themes pick the new files up sooner with their caches refreshed; neither tool is
# needed for the files to work.
if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data_home/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [[ -f $data_home/icons/hicolor/index.theme ]]; then
    gtk-update-icon-cache -q -t "$data_home/icons/hicolor" || true
fi
echo "installed the desktop entry for $dir/hiyomicho under $data_home"
