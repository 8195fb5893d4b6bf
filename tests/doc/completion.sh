#!/usr/bin/env bash
# Shell completion: bash's function gives the expected words for a set
# command line, fish's completes a long option and its values, and zsh's
# loads under compinit.
# Usage: completion.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
completion=$source_dir/completion

for shell in bash zsh fish; do
  command -v "$shell" >/dev/null || { echo "skipped: $shell is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# bash: COMPREPLY for each command line, the last word the one completed.
touch "$work/notes.txt" "$work/notebook" "$work/other"
bash_reply() { # WORD...
  (cd "$work" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _midline; for w in "${COMPREPLY[@]}"; do echo "$w"; done | sort | tr "\n" " "' bash "$completion/midline.bash" "$@")
}
expect_bash() { # EXPECTED WORD...
  local expected=$1
  shift
  local got
  got=$(bash_reply "$@")
  [[ $got == "$expected" ]] || fail "bash: '$*' gives '$got', not '$expected'"
}
expect_bash '--wide-ambiguous --width= ' midline --wi
expect_bash '--blocks=none --blocks=paragraph --blocks=range ' midline --blocks=
expect_bash 'none paragraph range ' midline --blocks = ''
expect_bash 'center centre right ' midline --align ''
expect_bash '-b -b0 -b1 -b2 ' midline -b
expect_bash 'notebook notes.txt ' midline -l70 note
expect_bash '' midline -- --wi

# fish: the completion file is read as fish reads it from its directory.
got=$(fish --no-config -c "source '$completion/midline.fish'; complete -C 'midline --bl'" 2>&1)
[[ $got == --blocks$'\t'* ]] || fail "fish: 'midline --bl' gives '$got'"
got=$(fish --no-config -c "source '$completion/midline.fish'; complete -C 'midline --align='" 2>&1 |
  cut -f1 | sort | tr '\n' ' ')
[[ $got == '--align=center --align=centre --align=right ' ]] || fail "fish: --align= gives '$got'"

# zsh: loads under compinit without a word on standard error.
got=$(ZDOTDIR=$work zsh -f -c "fpath=('$completion' \$fpath); autoload -Uz compinit
  compinit -u -d '$work/zcompdump'; (( \$+_comps[midline] )) && echo found" 2>&1)
[[ $got == found ]] || fail "zsh: compinit gives '$got'"

exit "$failed"
