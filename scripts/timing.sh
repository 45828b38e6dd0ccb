# Sourced by the build and test scripts: wall-clock sections and compiler-cache figures, so every
# run prints where its time went (the CI budget is 90 minutes, and a machine may have two cores).

# Seconds since the epoch, with a fraction.
timing_now() { date +%s.%N; }

# timing_since START: whole seconds elapsed since START.
timing_since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%d", e - s + 0.5 }'; }

# ccache's counters as "hits misses", or nothing when ccache is absent.
ccache_counts() {
  command -v ccache >/dev/null 2>&1 || return 0
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { printf "%d %d", hits, misses }'
}

# ccache_report BEFORE: the hits and misses since BEFORE (from ccache_counts), as a sentence.
ccache_report() {
  local before=$1 after
  after=$(ccache_counts)
  [ -n "$before" ] && [ -n "$after" ] || { echo "compiler cache: not in use"; return 0; }
  read -r h0 m0 <<<"$before"
  read -r h1 m1 <<<"$after"
  local hits=$(( h1 - h0 )) misses=$(( m1 - m0 ))
  local total=$(( hits + misses ))
  if [ "$total" -eq 0 ]; then
    echo "compiler cache: nothing compiled"
  else
    echo "compiler cache: $hits hits, $misses misses ($(( 100 * hits / total )) % hits)"
  fi
}
