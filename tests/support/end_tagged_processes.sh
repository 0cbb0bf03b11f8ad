#!/bin/sh
# Ends every process that inherited TELMARIS_TEST_TAG=$1: what a test killed by ctest's timeout
# leaves running, its rclone server and the detached job runners and their rclone among them,
# which no kill of the test's own process reaches. Run as the test's fixture cleanup.
tag="TELMARIS_TEST_TAG=$1"
[ -n "$1" ] || exit 2
for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    # Most are other users' or gone by now: unreadable, and not ours.
    if { tr '\0' '\n' <"$environ" | grep -qxF -- "$tag"; } 2>/dev/null; then
        echo "ending $pid: $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
        kill -KILL "$pid" 2>/dev/null
    fi
done
exit 0
