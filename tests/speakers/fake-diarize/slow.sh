#!/bin/sh
# Ends by itself after a moment.
sleep 0.3
echo '1.0 -- 2.0 speaker_0'
