#!/bin/sh
# Stands in for sherpa-diarize: records its arguments (each ended by a NUL),
# replays the standard error and standard output the test wrote beside it and
# ends with the status, or the signal, it was given.
here=$(dirname "$0")
printf '%s\0' "$@" > "$here/arguments"
[ -f "$here/stderr" ] && cat "$here/stderr" >&2
[ -f "$here/stdout" ] && cat "$here/stdout"
[ -f "$here/signal" ] && kill -"$(cat "$here/signal")" $$
exit "$(cat "$here/status" 2>/dev/null || echo 0)"
