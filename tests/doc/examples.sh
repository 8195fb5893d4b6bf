#!/usr/bin/env bash
# Runs every example shown in the README (its console blocks) and in the
# manual page (its .EX blocks) and compares the output, standard error
# included, with the text shown. In an example a line "$ COMMAND" is run by
# bash with midline on the PATH; the lines after it, up to the next "$ " line
# or the end of the block, are what it must print.
# README examples run in the source tree; the manual page's run in a directory
# that holds the sample files under their own names, and a "$ cat FILE" there of
# a file that is no sample makes FILE from the text shown, for the examples after.
# Usage: examples.sh MIDLINE SOURCE_DIR MANUAL_PAGE
set -uo pipefail
midline=$1 source_dir=$2 page=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/samples"
ln -s "$midline" "$work/bin/midline"
cp "$source_dir"/samples/* "$work/samples/"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Splits the example blocks of a document into NAME.N.cmd and NAME.N.out.
# Roff escapes in the manual page are turned back into the characters shown;
# an escape not known here fails the extraction rather than being guessed.
extract() { # NAME START_LINE END_LINE UNESCAPE_ROFF < DOCUMENT
  awk -v dir="$work" -v name="$1" -v start="$2" -v end="$3" -v roff="$4" '
    function unescape(line,   out, i, c) {
      out = ""
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c != "\\") { out = out c; continue }
        c = substr(line, ++i, 1)
        if (c == "e") out = out "\\"
        else if (c == "-") out = out "-"
        else if (c != "&") { printf "unknown escape \\%s in: %s\n", c, line; bad = 1 }
      }
      return out
    }
    $0 == start { inside = 1; opened = 0; next }
    inside && $0 == end { inside = 0; next }
    !inside { next }
    { line = roff ? unescape($0) : $0 }
    line ~ /^\$ / {
      file = dir "/" name "." ++n
      print substr(line, 3) > (file ".cmd"); close(file ".cmd")
      printf "" > (file ".out"); opened = 1
      next
    }
    !opened { printf "example text before any command: %s\n", line; bad = 1; next }
    { print line > (file ".out") }
    END { exit bad }
  '
}

run_examples() { # NAME DIRECTORY
  local cmd count=0
  while cmd=$work/$1.$((count + 1)).cmd && [[ -e $cmd ]]; do # in page order
    count=$((count + 1))
    if [[ $1 == manual && $(<"$cmd") =~ ^cat\ ([A-Za-z0-9._-]+)$ && ! -e $2/${BASH_REMATCH[1]} ]]; then
      cp "${cmd%.cmd}.out" "$2/${BASH_REMATCH[1]}"
    fi
    # grep colours with its defaults, whatever colours the caller chose.
    (cd "$2" && unset GREP_COLORS GREP_COLOR && PATH="$work/bin:$PATH" bash -c "$(cat "$cmd")") \
      >"${cmd%.cmd}.got" 2>&1
    diff -u "${cmd%.cmd}.out" "${cmd%.cmd}.got" >"$work/diff" ||
      fail "$1 example '$(cat "$cmd")' prints otherwise:"$'\n'"$(cat -A "$work/diff")"
  done
  ((count > 0)) || fail "no example found in $1"
  echo "$1: $count examples run"
}

extract README '```console' '```' 0 <"$source_dir/README.md" || fail "README examples unreadable"
extract manual .EX .EE 1 <"$page" || fail "manual page examples unreadable"
run_examples README "$source_dir"
run_examples manual "$work/samples"

# The README's first command names a sample; every sample it names must exist.
while read -r sample; do
  [[ -f $source_dir/$sample ]] || fail "README names $sample, which does not exist"
done < <(grep -o 'samples/[A-Za-z0-9._-]*' "$source_dir/README.md" | sort -u)
exit "$failed"
