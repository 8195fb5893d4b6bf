#!/usr/bin/env bash
# The Debian package: cpack builds it, dpkg-deb unpacks it into a temporary
# root, and the unpacked midline answers --version and centres as the built
# one does; the page is there, compressed, and the control fields are filled.
# Usage: package.sh CPACK BUILD_DIR VERSION BUILT_MIDLINE SAMPLE
set -uo pipefail
cpack=$1 build_dir=$2 version=$3 built=$4 sample=$5

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$build_dir" && "$cpack" -G DEB -B "$work/out") >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/midline_"$version"_*.deb)
[[ -f ${debs[0]} ]] || { ls "$work/out"; echo "FAIL: no midline_${version}_*.deb"; exit 1; }
deb=${debs[0]}

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
unpacked=$work/root/usr/bin/midline
[[ -x $unpacked ]] || fail "no /usr/bin/midline in the package"
gzip -t "$work/root/usr/share/man/man1/midline.1.gz" 2>/dev/null ||
  fail "no compressed /usr/share/man/man1/midline.1.gz in the package"
for script in bash-completion/completions/midline zsh/vendor-completions/_midline \
  fish/vendor_completions.d/midline.fish; do
  [[ -f $work/root/usr/share/$script ]] || fail "no /usr/share/$script in the package"
done

[[ $("$unpacked" --version) == "midline $version" ]] || fail "--version of the unpacked midline"
cmp <("$built" "$sample") <("$unpacked" "$sample") ||
  fail "the unpacked midline centres $sample differently"

[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version field"
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || fail "Depends field not computed from the binary"
for field in Maintainer Description; do
  [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "empty $field field"
done
exit "$failed"
