#!/bin/sh
# A process lister that never answers in time.
exec sleep 30
