# Helpers of the delta benchmarks, sourced with $work set: what nginx logged (a format whose
# third field is $body_bytes_sent, in $work/nginx/access.log) and a command's time and memory.
# served: the body bytes nginx sent since the log was last emptied.
served() { awk '{ n += $3 } END { print n + 0 }' "$work/nginx/access.log"; }
requests() { wc -l <"$work/nginx/access.log"; }
# empty_log: after the last writes of the previous run have reached it.
empty_log() { sleep 0.3; : >"$work/nginx/access.log"; }
timed() {  # LOG COMMAND...: sets SECONDS_TAKEN and PEAK_KIB
    local log=$1
    shift
    /usr/bin/time -o "$work/time.out" -f '%e %M' "$@" >"$log.out" 2>"$log.err" || true
    read -r SECONDS_TAKEN PEAK_KIB <"$work/time.out"
}
