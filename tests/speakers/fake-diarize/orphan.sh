#!/bin/sh
# Leaves a descendant behind that keeps writing to standard error after the
# program itself has ended.
yes 'progress 10%' >&2 &
echo '1.0 -- 2.0 speaker_0'
