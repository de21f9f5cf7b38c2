#!/bin/bash
# Installs Debian's Firebird 3.0 server without questions, starts it and waits until it
# listens. Run as root (the program runs it directly as root, else through pkexec).
#   install-firebird.sh [port]    port: the one to wait for (3050 when not given)
# The SYSDBA password for a first installation comes on standard input (one line), never as
# an argument, which every user could read in the process list.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

port=${1:-3050}
if ! [[ $port =~ ^[0-9]+$ ]]; then
  echo "install-firebird.sh: not a port number: $port" >&2
  exit 2
fi

password=
if [ -t 0 ]; then
  read -r -s -p "SYSDBA password: " password || true
  echo
else
  IFS= read -r password || true
fi
if [ -n "$password" ]; then
  # debconf takes the rest of the line as the value; printf is a builtin, so the password
  # never appears as a process argument.
  printf 'firebird3.0-server shared/firebird/sysdba_password/first_install password %s\n' "$password" |
    debconf-set-selections
fi

apt-get update
apt-get install -y firebird3.0-server

if [ -d /run/systemd/system ]; then
  systemctl enable --now firebird3.0
else
  service firebird3.0 start
fi

# Debian's server binds "localhost", which may be [::1] only.
for _ in $(seq 1 60); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || (exec 3<>"/dev/tcp/::1/$port") 2>/dev/null; then
    exit 0
  fi
  sleep 1
done
# The program probes the port once more and tells the user to restart the computer.
exit 0
