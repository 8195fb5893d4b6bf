#!/usr/bin/env bash
# The Debian package: cpack builds it, dpkg-deb unpacks it into a temporary
# root, and the unpacked midline answers --version and centres as the built
# one does, stripped; the page, the copyright file in the machine-readable
# format with the text of LICENSE, and the Debian changelog are there, and the
# control fields are filled. lintian, when installed, finds no error.
# Usage: package.sh CPACK BUILD_DIR SOURCE_DIR VERSION RELEASE BUILT_MIDLINE
set -uo pipefail
cpack=$1 build_dir=$2 source_dir=$3 version=$4 release=$5 built=$6
sample=$source_dir/samples/title.txt
maintainer='midline package test <package-test@midline.invalid>'

for tool in dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$build_dir" && "$cpack" -G DEB -B "$work/out" -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$maintainer") \
  >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/midline_"$version-$release"_*.deb)
[[ -f ${debs[0]} ]] || { ls "$work/out"; echo "FAIL: no midline_$version-${release}_*.deb"; exit 1; }
deb=${debs[0]}

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
unpacked=$work/root/usr/bin/midline
doc=$work/root/usr/share/doc/midline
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
readelf -S "$unpacked" | grep -q '\.symtab' && fail "the unpacked midline is not stripped"

# The copyright file: the machine-readable format, and the licence of LICENSE
# word for word, its lines indented by one blank and its blank lines as " .".
copyright=$doc/copyright
[[ $(head -n 1 "$copyright" 2>/dev/null) == Format:\ http*/copyright-format/1.0/ ]] ||
  fail "no copyright file in the machine-readable format"
grep -qx 'Copyright: 2026 the midline authors' "$copyright" || fail "copyright holders"
grep -qx 'License: Expat' "$copyright" || fail "licence name in the copyright file"
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ \.$//; s/^ //' >"$work/licence"
sed -n '/^Permission/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
  fail "the licence text of the copyright file is not that of LICENSE"

changelog=$doc/changelog.Debian.gz
first=$(zcat "$changelog" 2>/dev/null | head -n 1)
[[ $first == "midline ($version-$release) "* ]] || fail "changelog.Debian.gz begins '$first'"
zcat "$changelog" 2>/dev/null | grep -q "^ -- $maintainer  " ||
  fail "the changelog does not name the maintainer"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Version) == "$version-$release" ]] || fail "Version field"
[[ $(field Depends) == *libc6* ]] || fail "Depends field not computed from the binary"
[[ $(field Maintainer) == "$maintainer" ]] || fail "Maintainer field"
[[ $(field Section) == text ]] || fail "Section field"
[[ $(field Priority) == optional ]] || fail "Priority field"
description=$(field Description)
[[ $(head -n 1 <<<"$description") =~ ^[a-z].{10,78}$ ]] || fail "Description synopsis"
(($(wc -l <<<"$description") >= 3)) || fail "Description without a paragraph after its synopsis"

if command -v lintian >/dev/null; then
  lintian "$deb" >"$work/lintian" 2>/dev/null
  status=$?
  cat "$work/lintian"
  { ((status == 0)) && ! grep -q '^E:' "$work/lintian"; } || fail "lintian reports errors"
else
  echo "lintian is not installed: the package is not checked by it"
fi
exit "$failed"
