#!/usr/bin/env bash
# Runs a program on the real (SDL) backend under a virtual X display, with dummy audio and
# message boxes that answer themselves, so nothing modal can hang an unattended run.
# Usage: run_smoke.sh PROGRAM [ARGS...]; prints the program's output; exits with its code
# (124 on the time-out).
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export SDL_AUDIODRIVER=dummy QUORAL_AUTO_ANSWER=1 QUORAL_LOCK_DIR="$folder" QUORAL_BACKEND=sdl
timeout 60 xvfb-run -a "$@" 2>&1
