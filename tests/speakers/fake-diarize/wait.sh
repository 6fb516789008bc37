#!/bin/sh
# Runs until it is signalled; says so in a file beside it once it runs.
touch "$(dirname "$0")/started"
exec sleep 120
