#!/usr/bin/env bash
# Builds the program (release), installs its file into the diary folder and starts it there. The
# program keeps its day files and its settings beside itself, so the folder is where the diary lives.
#   bash scripts/run.sh [--dir DIR]      (default DIR: ~/hiyomicho)
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${HOME}/hiyomicho"
while (($#)); do
    case "$1" in
    --dir)
        [[ $# -ge 2 ]] || { echo "run.sh: --dir needs a folder" >&2; exit 2; }
        dir="$2"
        shift 2
        ;;
    --dir=*)
        dir="${1#--dir=}"
        shift
        ;;
    -h | --help)
        echo "usage: bash scripts/run.sh [--dir DIR]   (default DIR: ~/hiyomicho)"
        exit 0
        ;;
    *)
        echo "run.sh: unknown argument: $1" >&2
        exit 2
        ;;
    esac
done

if [[ $(id -u) -eq 0 ]]; then
    bash scripts/install-deps.sh
fi

cmake --preset release >/dev/null
cmake --build --preset release --target hiyomicho -j "$(nproc)"

# A new diary folder is its owner's alone; one that exists keeps the mode its owner gave it.
# shellcheck disable=SC2174 # only the diary folder itself is made private, not its parents
[[ -d $dir ]] || mkdir -p -m 0700 -- "$dir"
dir="$(cd "$dir" && pwd)"
case "$dir/" in
"$PWD"/build/*) echo "run.sh: the diary folder must not be inside the build tree: $dir" >&2; exit 2 ;;
esac
install -m 0755 build/release/app/hiyomicho "$dir/hiyomicho"
echo "installed: $dir/hiyomicho"
# The desktop's menu entry, icon and metadata, pointing at this diary folder.
bash scripts/install-desktop.sh "$dir"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display (DISPLAY is not set), so the program cannot open its window." >&2
    echo "        Start it from a desktop session: $dir/hiyomicho" >&2
    exit 1
fi
cd "$dir"
exec ./hiyomicho
