# shellcheck shell=bash
# Setting up for the scripts in this folder: Debian packages and the build.
# Sourced, not run.

# The packages of the list that dpkg does not report as installed.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      echo "$package"
  done
}

# Installs what is missing of the list, without questions; as root directly,
# otherwise through sudo. The package lists are refreshed only when
# something has to be installed.
install_missing() {
  local -a missing
  mapfile -t missing < <(missing_packages "$@")
  if ((${#missing[@]} == 0)); then
    echo "all needed packages are installed"
    return 0
  fi
  local -a as_root=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "missing packages: ${missing[*]}; run as root or install sudo" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  echo "installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Builds build/cartmenu. A build folder that exists keeps its settings; a new
# one is set up without the tests and benchmarks, which only the menu's
# developers need.
build_menu() {  # ROOT
  local build="$1/build"
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$1" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCARTMENU_TESTS=OFF -DCARTMENU_BENCH=OFF >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)" --target cartmenu
}
