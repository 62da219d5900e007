#!/usr/bin/env bash
# Drives the generated bash completion as bash does on Tab (COMP_WORDS and
# COMP_CWORD set, the function called, COMPREPLY read), and checks that it
# offers every flag the program's help lists for each command.
#   completion_test.sh COMPLETION_FILE PEXITON SOURCE_DIR
set -u
completion=$1 pexiton=$2 source=$3
# shellcheck source=/dev/null
source "$completion"
source "$(dirname "$0")/helpwords.sh"
cd "$source" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The completions of a command line; a trailing blank completes an empty word.
completions() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pexiton
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# check LINE EXPECTED: "=a b" the exact set; "+a" must be offered, "-a" must not.
check() {
    local line=$1 got want w
    got=$(completions "$line")
    for want in $2; do
        case $want in
        =*) [[ $(tr '\n' ' ' <<<"$got") == "$(tr ',' ' ' <<<"${want#=}") " ]] && continue ;;
        +*) grep -qxF -- "${want#+}" <<<"$got" && continue ;;
        -*) grep -qxF -- "${want#-}" <<<"$got" || continue ;;
        esac
        fail "'$line' expected $want, got: $(tr '\n' ' ' <<<"$got")"
    done
}

check 'pexiton ' '+decode +stats +search +extract +settings +help'
check 'pexiton --v' '=--version'
check 'pexiton help ' '+decode +extract -help'
check 'pexiton decode -p ' '+modbus +dnp3 +iec104 +roc +hex +series5 +vancomm'
check 'pexiton decode -p MOD' '=MODBUS'
check 'pexiton decode --format ' '=html,rtf,text'
check 'pexiton stats --modbus-encoding ' '=ascii,rtu,tcp'
check 'pexiton decode --' '+--unparsed +--no-settings +--data-dir +--help -rtu -kind'
check 'pexiton decode -p hex examples/hex-d' '=examples/hex-dump.txt'
check 'pexiton decode --data-dir exam' '=examples'
check 'pexiton decode --settings examples/modbus-r' '=examples/modbus-rtu.txt'
# criteria flags follow the protocol given with -p, and their values its dialog
check 'pexiton search -p modbus --' '+--rtu +--rtu-dir +--index +--page +--time-gap +--text -kind -unit'
check 'pexiton search -p roc --data-dir examples --' '+--unit +--group +--parameter -rtu'
check 'pexiton extract --protocol DNP3 --k' '=--kind'
check 'pexiton extract -p dnp3 --kind ' '+control-block +analog'
check 'pexiton extract -p series5 --kind ' '+analog -control-block'
check 'pexiton search -p modbus --rtu-dir ' '=from,to,to-or-from'
check 'pexiton search -p modbus --index ' '='
check 'pexiton search --' '+--rtu +--unit +--hex'

# Every option the help of a command lists is offered for it.
for command in $(help_commands "$pexiton"); do
    offered=$(completions "pexiton $command -")
    for flag in $(help_options "$pexiton" "$command"); do
        [[ $'\n'$offered$'\n' == *$'\n'"$flag"$'\n'* ]] || fail "$flag (pexiton $command --help) is not offered"
    done
done

[ "$failures" -eq 0 ] && echo "completion: all cases passed"
exit $((failures > 0))
