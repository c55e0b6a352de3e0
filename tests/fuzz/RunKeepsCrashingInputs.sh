#!/usr/bin/env bash
# fuzz/run keeps an input that fails a target, and says where it is: run over a build of stand-in
# targets that pass, but for one that fails on its input as libFuzzer does (the input written
# where -artifact_prefix says, exit 1). A target that passes leaves nothing behind. A folder with no
# fuzz targets is refused before anything runs.
set -uo pipefail
source_dir=$1
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
fail() {
  echo "FAILED: $*"
  echo "$said"
  exit 1
}

# A folder with no fuzz targets is refused in one line (exit 2), and nothing is made in it.
said=$("$source_dir/fuzz/run" "$build" 1 4 2>&1)
status=$?
((status == 2)) || fail "fuzz/run took a folder with no fuzz targets (exit $status)"
[[ $said == "fuzz/run: $build is no build folder with fuzz targets" ]] || fail "the refusal is not the one line"
[[ -z $(ls -A "$build") ]] || fail "fuzz/run made $(ls -A "$build") in a folder it refused"

mkdir -p "$build/fuzz"
failing=""
for corpus in "$source_dir"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  failing=${failing:-$name}
  printf '#!/usr/bin/env bash\necho "stat::number_of_executed_units: 1"\n' >"$build/fuzz/$name"
  chmod +x "$build/fuzz/$name"
done
cat >"$build/fuzz/$failing" <<'STANDIN'
#!/usr/bin/env bash
[[ -n ${KIVA_FUZZ_REACH:-} ]] && exit 0
for argument; do
  [[ $argument == -artifact_prefix=* ]] && prefix=${argument#-artifact_prefix=}
done
printf 'the failing input' >"${prefix}crash-5eed"
echo "==1==ERROR: a stand-in finding"
exit 1
STANDIN

said=$("$source_dir/fuzz/run" "$build" 1 4 2>&1)
status=$?
kept="$build/fuzz-crashes/$failing/crash-5eed"
((status != 0)) || fail "fuzz/run passed over a finding"
[[ -f $kept && $(<"$kept") == 'the failing input' ]] || fail "the failing input is not kept in $kept"
grep -qF "FAILED $failing: the input that failed it is kept in $kept;" <<<"$said" || fail "the kept input is not named"
[[ $(ls "$build/fuzz-crashes") == "$failing" ]] || fail "targets that passed left folders behind"
echo "fuzz/run keeps the input that failed $failing"
