#!/bin/sh
# Ignores SIGTERM and never ends by itself.
trap '' TERM
touch "$(dirname "$0")/started"
while :; do sleep 0.1; done
