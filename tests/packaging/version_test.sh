#!/usr/bin/env bash
# pexiton --version names the release and the git revision of the source tree:
# the commit checked out ("-dirty" with changes), or "revision unknown" outside
# a git work tree, as for a tarball.
#   version_test.sh PEXITON SOURCE_DIR VERSION CMAKE [REVISION given at configure time]
set -u
pexiton=$1 source=$2 version=$3 cmake=$4 given=${5:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$pexiton" --version)
revision=${out#*(git }
revision=${revision%)}
if [ -n "$given" ]; then
    [ "$out" = "pexiton $version (git $given)" ] || fail "pexiton --version printed: $out; configured: $given"
elif [[ ! $out =~ ^pexiton\ ${version//./\\.}\ \(git\ (revision\ unknown|[0-9a-f]{12}(-dirty)?)\)$ ]]; then
    fail "pexiton --version printed: $out"
elif command -v git >/dev/null &&
    [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
    head=$(git -C "$source" rev-parse --short=12 HEAD)
    [ "${revision%-dirty}" = "$head" ] || fail "built from $revision, the source tree is at $head (build again)"
fi

# The script that writes the revision, on trees of each kind.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
revision_of() {
    "$cmake" -DSOURCE_DIR="$1" -DOUTPUT="$tmp/version.cpp" -DVERSION=9.8.7 ${2:+-DREVISION=$2} \
        -P "$source/cmake/Version.cmake" || fail "Version.cmake failed on $1"
    sed -n 's/.*programRevision = "\(.*\)";/\1/p' "$tmp/version.cpp"
}
mkdir -p "$tmp/plain" "$tmp/repo/sub"
[ "$(revision_of "$tmp/plain")" = unknown ] || fail "a tree without .git: $(revision_of "$tmp/plain")"
[ "$(revision_of "$tmp/plain" abc123)" = abc123 ] || fail "a given revision is not used"
grep -q 'programVersion = "9.8.7"' "$tmp/version.cpp" || fail "the version is not written"
if command -v git >/dev/null; then
    git -C "$tmp/repo" init -q && echo a >"$tmp/repo/sub/file" && git -C "$tmp/repo" add sub/file &&
        git -C "$tmp/repo" -c user.name=t -c user.email=t@t commit -qm one || fail "cannot make a git repository"
    head=$(git -C "$tmp/repo" rev-parse --short=12 HEAD)
    [ "$(revision_of "$tmp/repo")" = "$head" ] || fail "a clean tree: $(revision_of "$tmp/repo"), HEAD is $head"
    echo b >"$tmp/repo/sub/file"
    [ "$(revision_of "$tmp/repo")" = "$head-dirty" ] || fail "a changed tree: $(revision_of "$tmp/repo")"
    # a tarball unpacked inside another repository is not that repository
    [ "$(revision_of "$tmp/repo/sub")" = unknown ] ||
        fail "a folder inside a repository: $(revision_of "$tmp/repo/sub")"
fi

[ "$failures" -eq 0 ] && echo "version: all checks passed ($out)"
exit $((failures > 0))
