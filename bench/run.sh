#!/usr/bin/env bash
# Throughput and peak-memory benchmark of midline against a plain copy and an
# awk one-liner, with a check that the output bytes have not changed.
# See bench/README.md.
# shellcheck disable=SC2317 # the run_* commands are called as "run_$c"
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: bash bench/run.sh [--rounds N] [--binary PATH] [--baseline PATH] [--update-checksums]

  --rounds N           timed rounds over every command and kind (default 7)
  --binary PATH        time this midline instead of building the release preset
  --baseline PATH      time this other midline too, in the same rounds, and
                       compare the centring CPU times of the two
  --update-checksums   rewrite bench/checksums.txt from this run's output
EOF
}

rounds=7
binary=""
baseline=""
update_checksums=0
while (($# > 0)); do
  case $1 in
  --rounds) rounds=${2:?--rounds needs a number} && shift ;;
  --binary) binary=${2:?--binary needs a path} && shift ;;
  --baseline) baseline=${2:?--baseline needs a path} && shift ;;
  --update-checksums) update_checksums=1 ;;
  -h | --help) usage && exit 0 ;;
  *) usage >&2 && exit 2 ;;
  esac
  shift
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --rounds wants a positive number" >&2; exit 2; }

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$bench_dir")
checksum_file=$bench_dir/checksums.txt
kinds=(prose overstrike crlf longcr long accented cjk emoji blocks)
# midline's options on each kind, before the file operands; none on the byte
# kinds. The UTF-8 kinds measure by display columns, emoji keeping its colour
# escapes at zero width.
declare -A kind_options=([accented]="-u1" [cjk]="-u1" [emoji]="-u1 -e1" [blocks]="-b1")
kind_mb=50           # each kind, in 10^6 bytes
slice_bytes=10000000 # the small input of the memory measurement
awk_bin=/usr/bin/mawk
time_bin=/usr/bin/time
# What a user would type instead: strip the blanks, pad by half the room.
# shellcheck disable=SC2016 # awk's own $0, not the shell's
awk_prog='{ sub(/^[ \t]+/, ""); sub(/[ \t]+$/, ""); n = int((65 - length) / 2); printf "%*s%s\n", (n > 0 ? n : 0), "", $0 }'

for tool in python3 dd sha256sum script c++ "$awk_bin" "$time_bin"; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done

if [[ -z $binary ]]; then
  echo "building the release preset..." >&2
  (cd "$repo" && cmake --workflow --preset release >/dev/null)
  binary=$repo/build/release/midline
fi
[[ -x $binary ]] || { echo "run.sh: no executable at $binary" >&2; exit 2; }
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
if [[ -n $baseline ]]; then
  [[ -x $baseline ]] || { echo "run.sh: no executable at $baseline" >&2; exit 2; }
  baseline=$(cd "$(dirname "$baseline")" && pwd)/$(basename "$baseline")
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/midline-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
sink=$tmp/sink
map_copy=$tmp/map_copy
c++ -O2 -o "$map_copy" "$bench_dir/map_copy.cpp"
# Built for this machine's vectors, as midline picks them when it starts.
shift_copy=$tmp/shift_copy
c++ -O2 -march=native -o "$shift_copy" "$bench_dir/shift_copy.cpp" 2>/dev/null ||
  c++ -O2 -o "$shift_copy" "$bench_dir/shift_copy.cpp"

echo "generating ${#kinds[@]} x $kind_mb MB in $tmp..." >&2
python3 "$bench_dir/gen_corpus.py" "$tmp" "$kind_mb"
# Block centring is timed on the prose itself, whose paragraphs end at blank lines.
ln "$tmp/prose.txt" "$tmp/blocks.txt"
# Cut on a line end, so that no UTF-8 sequence is cut in two.
for k in "${kinds[@]}"; do
  head -c "$slice_bytes" "$tmp/$k.txt" | head -n -1 >"$tmp/$k.slice"
done

# Sets opts to the options of kind $1.
options_of() { read -ra opts <<<"${kind_options[$1]:-}"; }

# The commands under test. Each reads stdin and writes stdout; the caller
# redirects both to regular files. midline's take the options in opts.
run_centre() { "$binary" "${opts[@]}" 2>/dev/null; }
run_copy() { "$binary" "${opts[@]}" -n0 2>/dev/null; }
# As typed at a shell: the file named, a terminal (made by script) on
# standard input, standard output redirected. The caller's redirections are
# not used; $in and $sink name the files.
run_tty() { script -qec "'$binary' ${opts[*]} '$in' >'$sink' 2>/dev/null" /dev/null </dev/null >/dev/null; }
# What script itself costs, taken off the tty times.
run_script() { script -qec true /dev/null </dev/null >/dev/null; }
run_floor() { dd bs=128K status=none; }
# The floor of a filter that maps its input file: no read copy.
run_map() { "$map_copy"; }
# The floor of a filter that writes every line anew, each after its blanks.
run_shift() { "$shift_copy"; }
run_cat() { cat; }
run_awk() { "$awk_bin" "$awk_prog"; }
commands=(centre copy tty script floor map shift cat awk)
# The baseline centres in the same rounds, so that both meet the same load;
# its output is not checked, since a change may mean to change it.
run_before() { "$baseline" "${opts[@]}" 2>/dev/null; }
[[ -z $baseline ]] || commands+=(before)

sha_of() { sha256sum "$1" | cut -d' ' -f1; }

# Output identity: hash this run's output of every kind and compare it with
# the kept hashes. This pass also warms the page cache and the binaries.
declare -A fresh
tty_differs=""
identity_report=$tmp/identity
for k in "${kinds[@]}"; do
  in=$tmp/$k.txt
  options_of "$k"
  fresh[corpus/$k]=$(sha_of "$in")
  "$binary" "${opts[@]}" <"$in" >"$sink" 2>"$tmp/stderr"
  fresh[centre/$k]=$(sha_of "$sink")
  if [[ -s $tmp/stderr ]]; then
    echo "warning: midline wrote $(wc -l <"$tmp/stderr") diagnostics on $k, e.g. $(head -1 "$tmp/stderr")" >&2
  fi
  "$binary" "${opts[@]}" -n0 <"$in" >"$sink" 2>/dev/null
  fresh[copy/$k]=$(sha_of "$sink")
  run_tty
  [[ $(sha_of "$sink") == "${fresh[centre/$k]}" ]] || tty_differs+=" $k"
  for c in floor map cat awk; do "run_$c" <"$in" >"$sink"; done
done

write_checksums() {
  echo "# sha256 of the benchmark corpus and of midline's output on it (centred, and -n0)."
  echo "# Rewrite with: bash bench/run.sh --update-checksums"
  for k in "${kinds[@]}"; do
    for what in corpus centre copy; do
      printf '%-7s %-11s %s\n' "$what" "$k" "${fresh[$what/$k]}"
    done
  done
}

# Prints a MATCH, MISMATCH or MISSING line per kind; fails unless all match.
compare_checksums() {
  local -A kept
  local what k sum verdict verdicts failed=0
  if [[ -f $checksum_file ]]; then
    while read -r what k sum; do
      [[ $what == \#* || -z $what ]] || kept[$what/$k]=$sum
    done <"$checksum_file"
  fi
  for k in "${kinds[@]}"; do
    verdicts=""
    for what in corpus centre copy; do
      if [[ -z ${kept[$what/$k]:-} ]]; then
        verdict=MISSING
      elif [[ ${kept[$what/$k]} == "${fresh[$what/$k]}" ]]; then
        verdict=MATCH
      else
        verdict=MISMATCH
      fi
      [[ $verdict == MATCH ]] || failed=1
      verdicts+=" $what $verdict"
    done
    printf 'output identity %-11s%s\n' "$k" "$verdicts"
  done
  ((failed == 0))
}

identity_failed=0
if [[ -n $tty_differs ]]; then
  identity_failed=1
  echo "with a terminal on standard input the output differs on:$tty_differs" >"$identity_report.tty"
fi
if ((update_checksums)); then
  write_checksums >"$checksum_file"
  echo "checksums rewritten: $checksum_file" >"$identity_report"
elif ! compare_checksums >"$identity_report"; then
  identity_failed=1
  echo "(a corpus mismatch means the generator changed, not midline)" >>"$identity_report"
fi

# Timing: round-robin over kinds and commands, the commands in a new order
# for every kind and round, so that no command always runs right after the
# same neighbour. Turning one order by one each round would keep each
# command's neighbours, and with them any cost that a command leaves to the
# next. RANDOM starts from a fixed value: every run of the benchmark takes the
# same orders.
RANDOM=1
shuffle_commands() {
  order=("${commands[@]}")
  local i j swap
  for ((i = ${#order[@]} - 1; i > 0; i--)); do
    j=$((RANDOM % (i + 1)))
    swap=${order[i]} && order[i]=${order[j]} && order[j]=$swap
  done
}
times=$tmp/times
: >"$times"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# The CPU time (user + sys) of each command and its children, from bash's time.
TIMEFORMAT='%3U %3S'
echo "timing $rounds rounds..." >&2
for ((r = 0; r < rounds; r++)); do
  for k in "${kinds[@]}"; do
    in=$tmp/$k.txt
    options_of "$k"
    shuffle_commands
    for c in "${order[@]}"; do
      : >"$sink"
      t0=${EPOCHREALTIME//[.,]/}
      { time "run_$c" <"$in" >"$sink"; } 2>"$tmp/cpu"
      t1=${EPOCHREALTIME//[.,]/}
      echo "$k $c $((t1 - t0)) $(<"$tmp/cpu")" >>"$times"
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Peak resident memory, in KB, of one run reading stdin from $1.
peak_rss() {
  local in=$1
  shift
  "$time_bin" -f %M -o "$tmp/rss" "$@" <"$in" >"$sink" 2>/dev/null
  tail -1 "$tmp/rss"
}

memory=$tmp/memory
for k in "${kinds[@]}"; do
  options_of "$k"
  echo "$k $(stat -c %s "$tmp/$k.txt") $(peak_rss "$tmp/$k.slice" "$binary" "${opts[@]}")" \
    "$(peak_rss "$tmp/$k.txt" "$binary" "${opts[@]}") $(peak_rss "$tmp/$k.txt" "$binary" "${opts[@]}" -n0)" \
    "$(peak_rss "$tmp/$k.txt" dd bs=128K status=none)"
done >"$memory"
# One large input: the byte kinds, which share their (empty) options, end to end.
for k in "${kinds[@]}"; do [[ -n ${kind_options[$k]:-} ]] || cat "$tmp/$k.txt"; done >"$tmp/all"
echo "all $(stat -c %s "$tmp/all") $(peak_rss "$tmp/all" "$binary")" >>"$memory"

python3 "$bench_dir/report.py" "$times" "$memory" "$rounds" "$slice_bytes" \
  "$load_before" "$load_after"
cat "$identity_report" "$identity_report".tty 2>/dev/null
exit "$identity_failed"
