# Shared by the real-window checks: stops a check whose tools are missing. Source it.
# Missing tools are a skip (CTest's SKIP_RETURN_CODE, 77) on a developer's machine, and a
# failure where CI is set, so that a CI machine without them never passes by skipping.
# Usage: require_tools "what to install" TOOL...
require_tools() {
  local install=$1 tool missing=()
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -n "${CI:-}" ]; then
    echo "FAILED: ${missing[*]} missing (CI is set; $install)"
    exit 1
  fi
  echo "SKIPPED: ${missing[*]} missing ($install)"
  exit 77
}

# How many times longer than an idle machine needs a check waits for what it expects (a window,
# a file, a title, pixels): these are deadlines for faults, and a busy build machine is slow.
window_patience=${VESK_WINDOW_PATIENCE:-3}
