# Sourced by the benchmarks. cpu_ns PID prints "OWN SIMULATOR": the CPU nanoseconds of the
# process's threads (the scheduler's figures, so a quiet program is measured as finely as a
# busy one, and other load on a shared machine does not count), the simulator's threads
# (named sim-*, standing for the chip and its driver) apart.
cpu_ns() {
  local own=0 simulator=0 task ns
  for task in /proc/"$1"/task/*; do
    ns=$(awk '{print $1}' "$task/schedstat" 2>/dev/null) || continue
    case "$(cat "$task/comm" 2>/dev/null)" in
      sim-*) simulator=$((simulator + ns)) ;;
      *) own=$((own + ns)) ;;
    esac
  done
  echo "$own $simulator"
}
