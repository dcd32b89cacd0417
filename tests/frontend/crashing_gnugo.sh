#!/bin/bash
# GNU Go (the path in NORVU_GNUGO) killed by SIGSEGV a second after it starts, unless it is
# started with a seed, as the referee does when it restarts a crashed engine.
case " $* " in
    *" --seed "*) exec "$NORVU_GNUGO" "$@" ;;
esac
"$NORVU_GNUGO" "$@" <&0 &
pid=$!
(sleep 1; kill -SEGV $pid) &
wait $pid
