#!/bin/sh
# A tree that tries every way of outliving a stop; every pid it starts is appended to "$1".
# "ready" is written last, once all of them run.
out=$1
echo "$$" >> "$out"
# Nested children.
sh -c 'echo "$$" >> "$1"; sh -c "echo \$\$ >> \"\$1\"; exec sleep 300" -- "$1" & wait' -- "$out" &
# A grandchild orphaned by its exiting parent.
sh -c 'sleep 300 & echo "$!" >> "$1"; exit 0' -- "$out" &
# A child that keeps forking.
sh -c 'echo "$$" >> "$1"; while :; do sleep 300 & echo "$!" >> "$1"; sleep 0.05; done' -- "$out" &
# A daemon: forks twice and leaves the session.
sh -c 'setsid -f sh -c "echo \$\$ >> \"\$1\"; exec sleep 300" -- "$1"; exit 0' -- "$out" &
sleep 0.5
echo ready >> "$out"
wait
