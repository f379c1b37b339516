# Sourced by the scripts. Each kind of build has its own folder, configured
# once: the tests build for build speed (Quick), the program and the
# benchmarks optimised (RelWithDebInfo), the sanitizer run with ASan+UBSan.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VELLMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# configure_and_build <folder> <build type> [cmake options -D...] -- [cmake --build options]
configure_and_build() {
  local build="$1" type="$2"
  shift 2
  local options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  if [ ! -f "$build/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}"
  fi
  cmake --build "$build" --parallel "$jobs" "$@"
}

release_build="${VELLMORA_RELEASE_BUILD_DIR:-$root/build-release}"
