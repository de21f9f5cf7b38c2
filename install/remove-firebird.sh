#!/bin/bash
# Removes one installed Firebird server package, nothing else. Run as root.
#   remove-firebird.sh <package>    e.g. firebird3.0-server
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

package=${1:-}
if ! [[ $package =~ ^firebird[0-9]+(\.[0-9]+)*-server$ ]]; then
  echo "remove-firebird.sh: not a Firebird server package: $package" >&2
  exit 2
fi
apt-get remove -y "$package"
