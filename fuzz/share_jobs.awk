# The jobs of each fuzz target for the next round of fuzz/run.sh, one line a
# target in the order read. Reads per target "executions_so_far speed", the
# speed being the executions a second of one of its processes in the last
# round it ran, -1 before it has run; -v jobs, -v left (seconds of the run
# still to come) and -v goal (executions each target should reach).
#
# A target's need is the job-seconds it still lacks to reach the goal at its
# speed, less those of the jobs already given to it for the rest of the run;
# one that has not run yet, or ran nothing, is in more need than any other,
# for one job. Each target short of the goal gets a job, the one in most
# need first; then each job left goes to the target in most need, so one
# that has reached the goal gets a job only when all the others have theirs.
# A target short of the goal is given jobs for a tenth more, since its
# speed changes from one round to the next.
BEGIN { aim = goal * 1.1 }
{ n = NR; done[n] = $1; speed[n] = $2; j[n] = 0 }

function need(i) {
  return (done[i] >= goal ? 0 : speed[i] > 0 ? (aim - done[i]) / speed[i] : goal) - j[i] * left
}

# mode 1: targets short of the goal with no job yet; 2: targets that ran
# something, or have no job yet; 3: any. Ties go to the fewer executions.
function neediest(mode,   i, best) {
  best = 0
  for (i = 1; i <= n; i++) {
    if (mode == 1 && (done[i] >= goal || j[i] > 0)) continue
    if (mode == 2 && speed[i] <= 0 && j[i] > 0) continue
    if (!best || need(i) > need(best) || (need(i) == need(best) && done[i] < done[best])) best = i
  }
  return best
}

END {
  free = jobs
  for (mode = 1; mode <= 3; mode++) for (; free > 0 && (best = neediest(mode)); free--) j[best]++
  for (i = 1; i <= n; i++) print j[i]
}
