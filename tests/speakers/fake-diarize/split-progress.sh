#!/bin/sh
# Progress lines that arrive in pieces: a line cut in the middle of its marker,
# one cut inside its number, and a last line without its line feed.
printf 'loading models\nprogr' >&2
sleep 0.2
printf 'ess 42.5%%\nprogress 42.9%%\nprogress 4' >&2
sleep 0.2
printf '3%%\nprogress 44%%' >&2
echo '0.5 -- 1.5 speaker_0'
