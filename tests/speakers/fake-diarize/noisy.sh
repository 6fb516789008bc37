#!/bin/sh
# 40 MB of standard error on one line, then a progress line and a result.
head -c 40000000 /dev/zero >&2
printf '\nprogress 50%%\n' >&2
echo '1.0 -- 2.0 speaker_0'
