#!/bin/sh
# Starts ひよみ帳 for the person running it on their diary, ~/hiyomicho. The program runs from where
# the package put it; it makes the folder (mode 0700) when missing and keeps its settings file under
# ~/.config/hiyomicho. A copy of the program that earlier versions put into ~/hiyomicho is left
# alone and no longer started.
set -eu

if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "hiyomicho: ホームフォルダーがありません (HOME=${HOME:-})。" >&2
    exit 1
fi

exec @HIYOMICHO_PROGRAM_PATH@ --dir "$HOME/hiyomicho" "$@"
