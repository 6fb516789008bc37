#!/bin/sh
# Writes result lines without end.
exec yes '0.0 -- 1.0 speaker_0'
