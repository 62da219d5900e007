# Words of the program's help, for the tests of the manual page and the completion.

# The commands of the usage lines ("help" left out).
help_commands() {
    "$1" --help | sed -n 's/^\(usage:\)\? *pexiton \([a-z]\+\) .*/\2/p' | grep -vx help
}

# Every flag a text names, sorted.
flags_of() {
    grep -oE -- '(^|[ [(|,])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$1" | sed 's/^[ [(|,]//' | sort -u
}

# Every flag a command's help names anywhere.
help_flags() {
    flags_of "$("$1" "$2" --help)"
}

# The flags of the option rows of a command's help ("  -p, --protocol PROTOCOL   text").
help_options() {
    "$1" "$2" --help | sed -n 's/^  \(-[^ ].*\)/\1/p' | sed 's/   .*//' |
        grep -oE -- '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[ ,]//' | sort -u
}
