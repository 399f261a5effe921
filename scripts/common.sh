# Shared by run.sh, test.sh and compare-speed.sh: package installation and the build trees.

# Installs, with apt-get, the Debian packages of the list that are not installed yet.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# configure_tree <source directory> <build directory> <extra cmake arguments...>
# Release, with the tests and test tools on whatever the tree held before: the scripts share
# build/x64 and build/x86, and a tree left without tests would give a test run with nothing in it.
configure_tree() {
    local source=$1 dir=$2
    shift 2
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMAROX_TESTS=ON "$@" >/dev/null
}

# build_tree <directory> <extra cmake arguments...>: configures a tree of this source and builds all.
build_tree() {
    local dir=$1
    shift
    configure_tree . "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}
