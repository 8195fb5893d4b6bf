#!/usr/bin/env bash
# The manual page renders without a warning under groff and man, with every
# section a reader looks for.
# Usage: manual_renders.sh PAGE
set -uo pipefail
page=$1

for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

failed=0
fail() { echo "FAIL: $*"; failed=1; }

warnings=$(groff -man -ww -z "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "groff -man -ww warns:"$'\n'"$warnings"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(MANWIDTH=80 man -l "$page" 2>"$errors" | cat)
status=${PIPESTATUS[0]}
((status == 0)) || fail "man -l ended with status $status"
[[ ! -s $errors ]] || fail "man -l wrote to standard error:"$'\n'"$(cat "$errors")"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' DIAGNOSTICS EXAMPLES CAVEATS; do
  grep -qx "$section" <<<"$rendered" || fail "no section $section in the rendered page"
done
exit "$failed"
