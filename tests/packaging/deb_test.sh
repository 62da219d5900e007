#!/usr/bin/env bash
# The Debian package, made from this build folder: its name, file list,
# permissions and dependencies, lintian's verdict, and the program run from
# the package unpacked into a temporary root (dpkg -x).
#   deb_test.sh BUILD_DIR SOURCE_DIR VERSION WINDOW_BUILT(ON|OFF)
set -euo pipefail
build=$1 source=$2 version=$3 window=$4
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (dpkg-dev)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start=$SECONDS
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    exit 1
fi
deb=$tmp/out/pexiton_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$tmp/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, built in $((SECONDS - start)) s"

# ---- the file list
doc=./usr/share/doc/pexiton
{
    printf '%s\n' ./usr/bin/pexiton ./usr/share/man/man1/pexiton.1.gz \
        ./usr/share/bash-completion/completions/pexiton \
        ./usr/share/pexiton/roc/RocInfoTable.csv ./usr/share/pexiton/roc/RocTypeNameTable.csv \
        ./usr/share/pexiton/roc/NOTICE $doc/copyright $doc/changelog.gz $doc/README.md
    if [ "$window" = ON ]; then
        printf '%s\n' ./usr/share/applications/pexiton.desktop \
            ./usr/share/icons/hicolor/scalable/apps/pexiton.svg ./usr/share/mime/packages/pexiton.xml
    fi
    (cd "$source/examples" && find . -type f | sed "s|^\\.|$doc/examples|")
} | sort >"$tmp/expected"
dpkg-deb -c "$deb" >"$tmp/contents"
awk '$1 !~ /^d/ {print $6}' "$tmp/contents" | sort >"$tmp/files"
diff -u "$tmp/expected" "$tmp/files" >"$tmp/diff" ||
    fail "file list (- expected, + in the package):$(echo; cat "$tmp/diff")"
awk '$2 != "root/root" {print}' "$tmp/contents" | grep . && fail "files not owned by root"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" || $1 ~ /^-/ && $1 != "-rw-r--r--" && $6 != "./usr/bin/pexiton" {print}' \
    "$tmp/contents" | grep . && fail "unusual permissions"
grep -q '^-rwxr-xr-x .* \./usr/bin/pexiton$' "$tmp/contents" || fail "usr/bin/pexiton is not executable"
echo "files:"
sed 's/^/  /' "$tmp/files"

# ---- dependencies, from the libraries the program links
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
wanted=(libc6 libstdc++6 libpcap0.8 liblz4-1)
[ "$window" = ON ] && wanted+=(libqt6widgets6 libqt6core6)
names=" $(sed 's/ ([^)]*)//g; s/,//g' <<<"$depends") "
for lib in "${wanted[@]}"; do
    [[ $names == *" $lib "* ]] || fail "Depends lacks $lib"
done
[ "$window" = ON ] || ! grep -q qt6 <<<"$depends" || fail "a build without the window depends on Qt"

# ---- the program, from the package unpacked into a temporary root
root=$tmp/root
dpkg -x "$deb" "$root"
installed=$root/usr/bin/pexiton
run() { env -u APPDATA HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data" "$@"; }
[ "$(run "$installed" --version)" = "$(run "$build/pexiton" --version)" ] ||
    fail "installed --version: $(run "$installed" --version)"
# A ROC trace with the tables built into the program, and with the installed ones.
example=$root${doc#.}/examples/roc-plus-two-meters.txt
run "$installed" decode -p roc "$example" >"$tmp/builtin.txt" || fail "installed decode failed"
run "$build/pexiton" decode -p roc "$source/examples/roc-plus-two-meters.txt" | cmp -s - "$tmp/builtin.txt" ||
    fail "the installed program decodes differently"
grep -q 'TLP: (1' "$tmp/builtin.txt" || fail "no ROC parameter names in the decode"
run "$installed" decode -p roc --data-dir "$root/usr/share/pexiton/roc" "$example" >"$tmp/installed.txt" ||
    fail "installed decode with the installed tables failed"
run "$build/pexiton" decode -p roc --data-dir "$source/data/roc" "$source/examples/roc-plus-two-meters.txt" |
    cmp -s - "$tmp/installed.txt" || fail "the installed tables decode differently"
zcat "$root/usr/share/man/man1/pexiton.1.gz" | cmp -s - "$build/packaging/pexiton.1" || fail "the manual page differs"
bash -c 'source "$1" && complete -p pexiton' _ "$root/usr/share/bash-completion/completions/pexiton" >/dev/null ||
    fail "the completion does not load"
zcat "$root${doc#.}/changelog.gz" | head -1 | grep -qF "pexiton ($version)" ||
    fail "packaging/changelog does not start with version $version"
if [ "$window" = ON ]; then
    grep -qx 'Exec=pexiton %f' "$root/usr/share/applications/pexiton.desktop" || fail "desktop entry Exec"
fi

# ---- lintian: no errors
if command -v lintian >/dev/null; then
    start=$SECONDS
    status=0
    lintian --fail-on error --display-info "$deb" >"$tmp/lintian" 2>&1 || status=$?
    echo "lintian ($((SECONDS - start)) s): $(grep -c '^E:' "$tmp/lintian") errors," \
        "$(grep -c '^W:' "$tmp/lintian") warnings, $(grep -c '^I:' "$tmp/lintian") notes"
    sed 's/^/  /' "$tmp/lintian"
    [ "$status" -eq 0 ] || fail "lintian reports errors"
else
    echo "lintian is not installed: not run"
fi

[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
