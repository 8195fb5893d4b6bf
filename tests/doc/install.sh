#!/usr/bin/env bash
# cmake --install lays out bin/midline, share/man/man1/midline.1.gz,
# share/doc/midline/copyright and the completion for bash, zsh and fish, the
# installed binary behaves as the built one, and man finds the page.
# Usage: install.sh CMAKE BUILD_DIR BUILT_MIDLINE SAMPLE
set -uo pipefail
cmake=$1 build_dir=$2 built=$3 sample=$4

command -v man >/dev/null || { echo "skipped: man is not installed"; exit 77; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
[[ -x $prefix/bin/midline ]] || fail "no executable bin/midline under the prefix"
page=$prefix/share/man/man1/midline.1.gz
[[ -f $page ]] || fail "no share/man/man1/midline.1.gz under the prefix"
[[ -f $prefix/share/doc/midline/copyright ]] || fail "no share/doc/midline/copyright under the prefix"

for script in bash-completion/completions/midline zsh/vendor-completions/_midline \
  fish/vendor_completions.d/midline.fish; do
  [[ -f $prefix/share/$script ]] || fail "no share/$script under the prefix"
done

"$built" "$sample" >"$prefix/expected"
[[ -s $prefix/expected ]] || fail "the built midline wrote nothing for $sample"
"$prefix/bin/midline" "$sample" >"$prefix/actual"
cmp "$prefix/expected" "$prefix/actual" || fail "the installed midline differs from the built one on $sample"

found=$(man -M "$prefix/share/man" -w midline 2>&1)
[[ $found == "$page" ]] || fail "man -M finds '$found', not $page"
shown=$(MANWIDTH=80 man -M "$prefix/share/man" midline 2>&1 | cat)
grep -qx ' *midline - centre lines of text' <<<"$shown" || fail "man -M does not show the page:"$'\n'"$shown"
exit "$failed"
