# Sourced by the fuzz scripts. in_scratch FOLDER COMMAND...: runs COMMAND
# in FOLDER (made afresh, the user's own) with the XDG folders inside it: the
# layout reader's globals include the settings store, which must not be the
# user's.
in_scratch() {
  local scratch=$1
  shift
  rm -rf "$scratch"
  mkdir -p -m 700 "$scratch" "$scratch/run"
  (cd "$scratch" && env XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/run" XDG_STATE_HOME="$scratch/state" "$@")
}
