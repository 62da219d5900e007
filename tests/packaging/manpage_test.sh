#!/usr/bin/env bash
# The manual page: man reads it without a warning, it has its sections, and it
# names every command of the usage and every flag of each command's help.
#   manpage_test.sh PEXITON MANPAGE
set -u
pexiton=$1 page=$2
source "$(dirname "$0")/helpwords.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! command -v man >/dev/null; then
    echo "SKIP: man is not installed"
    exit 77
fi
text=$(MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>warnings.$$ | col -bx)
[ -s warnings.$$ ] && fail "man warns: $(cat warnings.$$)"
rm -f warnings.$$

for section in NAME SYNOPSIS DESCRIPTION COMMANDS 'OPTIONS OF EACH COMMAND' 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES; do
    grep -qx "$section" <<<"$text" || fail "no section $section"
done
commands=$(help_commands "$pexiton")
[ -n "$commands" ] || fail "no commands in pexiton --help"
synopsis=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$text")
for command in $commands; do
    grep -q "pexiton $command " <<<"$synopsis" || fail "the synopsis lacks $command"
    for flag in $(comm -23 <(help_flags "$pexiton" "$command") <(flags_of "$text")); do
        fail "$flag ($command --help) is not in the page"
    done
done
# The options of each command are the ones its help lists.
each=$(sed -n '/^OPTIONS OF EACH COMMAND$/,/^INPUT$/p' <<<"$text")
grep -qE -- '(^| )--unparsed(,|$)' <<<"$(awk '/^ *pexiton decode$/ {on = 1; next} /^ *$/ {on = 0} on' <<<"$each")" ||
    fail "decode's options do not list --unparsed"

[ "$failures" -eq 0 ] && echo "manual page: all checks passed"
exit $((failures > 0))
