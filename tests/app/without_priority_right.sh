#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as an ordinary user's program would run: run by root (a
# container's build), without the right to change priorities, so that a
# thread cannot take the real-time class or a better nice value by itself.
#   without_priority_right.sh COMMAND [ARGS...]
set -euo pipefail
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
  exec setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice "$@"
fi
exec "$@"
