#!/usr/bin/env bash
# The cross-build for aarch64, under its former name: tools/cross.sh aarch64.
#   tools/cross-aarch64.sh [BUILD_DIR]     (default: build-aarch64)
exec bash "$(dirname "$0")/cross.sh" aarch64 "$@"
