#!/bin/bash
# The diagnosis' confusion table over simulated sessions of every fault it tells apart.
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/build/native/tests/bench/diagnosis_confusion"
