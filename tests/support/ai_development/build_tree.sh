#!/bin/sh
# An agent that started a build tool, which started workers of its own. Each process appends
# "<role> <pid>" to "$1"; "ready" is written last, once all of them run.
out=$1
echo "agent $$" >> "$out"
sh -c '
    echo "tool $$" >> "$1"
    sh -c "echo \"worker \$\$\" >> \"\$1\"; exec sleep 300" -- "$1" &
    sh -c "echo \"worker \$\$\" >> \"\$1\"; sleep 300 & echo \"worker \$!\" >> \"\$1\"; wait" -- "$1" &
    wait
' -- "$out" &
sleep 0.5
echo ready >> "$out"
wait
