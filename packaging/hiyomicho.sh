#!/bin/sh
# Starts ひよみ帳 for the person running it. The program keeps its diary (day files, settings file)
# in the folder that holds it, so each person gets a copy of the installed program in ~/hiyomicho
# and that copy is started; it is refreshed whenever the installed program differs from it, so an
# upgrade of the package is what the next start runs. A diary that scripts/run.sh made there stays.
set -eu

program=@HIYOMICHO_PROGRAM_PATH@

if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "hiyomicho: ホームフォルダーがありません (HOME=${HOME:-})。" >&2
    exit 1
fi
dir="$HOME/hiyomicho"
if [ ! -d "$dir" ]; then
    # A new diary is its owner's alone; a folder that exists keeps the mode its owner gave it.
    mkdir -m 0700 "$dir"
fi

if ! cmp -s "$program" "$dir/hiyomicho"; then
    # Put in place by a rename, so that a copy still running keeps its file and no start ever sees
    # half a program.
    tmp=$(mktemp "$dir/.hiyomicho.new.XXXXXX")
    trap 'rm -f "$tmp"' EXIT
    cp "$program" "$tmp"
    chmod 0755 "$tmp"
    mv -f "$tmp" "$dir/hiyomicho"
    trap - EXIT
fi

exec "$dir/hiyomicho" "$@"
