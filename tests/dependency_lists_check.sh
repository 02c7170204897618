#!/usr/bin/env bash
# The package lists of tools/install-dependencies: building and playing take no clang and no
# fuzzing runtime (they are large and only the tests use them); the tests' list holds them, the
# packaging tools, and every build dependency that debian/control names, without which
# dpkg-buildpackage does not start.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
fail() {
  echo "$*"
  status=1
}

play=$(tools/install-dependencies --list) || fail "--list failed"
tests=$(tools/install-dependencies --list --for-tests) || fail "--list --for-tests failed"
[ "$(tools/install-dependencies --for-tests --list)" = "$tests" ] || fail "the options' order matters"
tools/install-dependencies --lists >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option is not refused with status 2"

fuzzing='^(clang.*|libclang.*|llvm.*|libfuzzer.*|lld.*)$'
unwanted=$(grep -E "$fuzzing" <<<"$play")
[ -z "$unwanted" ] || fail "building and playing would install: $unwanted"
for package in clang libclang-rt-14-dev dpkg-dev debhelper fakeroot lintian devscripts git; do
  grep -qxF "$package" <<<"$tests" || fail "--for-tests lacks $package"
done
for package in $play; do
  grep -qxF "$package" <<<"$tests" || fail "--for-tests lacks $package, which playing needs"
done

# Build-Depends: one entry a line once commas split them; versions, architectures and build
# profiles dropped; of alternatives (a | b) one is enough. debhelper provides debhelper-compat.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/{/^Build-Depends:/{s/^Build-Depends://;p;d};/^ /p}' \
  debian/control | tr ',' '\n' | sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g' |
  sed 's/^ *//; s/ *$//' | grep -v '^$')
[ -n "$build_depends" ] || fail "no Build-Depends in debian/control"
while read -r entry; do
  satisfied=false
  for alternative in ${entry//|/ }; do
    [ "$alternative" = debhelper-compat ] && alternative=debhelper
    grep -qxF "${alternative%%:*}" <<<"$tests" && satisfied=true
  done
  $satisfied || fail "Build-Depends names '$entry', which --for-tests does not install"
done <<<"$build_depends"

[ $status -eq 0 ] && echo "dependency lists: ok"
exit $status
