#!/usr/bin/env python3
"""Fails when a source file under SRC includes a layer it must not see.

Each top folder of src/ is a layer; a file may include its own layer and the layers listed
for it below, nothing above. platform/posix/ and platform/win32/ are the platform's own
insides: only platform/ itself includes them, every other layer goes through the headers in
platform/. A folder missing from the table is an error too, so a new layer states its place.
"""
import pathlib
import re
import sys

BELOW = {
    "util": set(),
    "platform": {"util"},
    "core": {"platform", "util"},
    "net": {"platform", "util"},
    "speed": {"platform", "util"},
    "report": {"core", "net", "platform", "util"},
    "app": {"report", "core", "net", "speed", "platform", "util"},
    "cli": {"report", "core", "net", "speed", "platform", "util"},
}
PLATFORM_INSIDES = ("platform/posix/", "platform/win32/")
SEPARATE_ROOMS = {"cli/screen/": "cli/outputs/", "cli/outputs/": "cli/screen/"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def problems_of(path, layer, src):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        included = match.group(1)
        target = included.split("/", 1)[0]
        where = f"{path.relative_to(src.parent)}:{number}"
        if "/" not in included or target not in BELOW:
            continue  # a header beside the file, or a library's own
        if target != layer and target not in BELOW[layer]:
            yield f"{where}: {layer} must not include {included} (layer {target})"
        elif included.startswith(PLATFORM_INSIDES) and layer != "platform":
            yield f"{where}: {included} is the platform's inside; include a platform/ header"
        for room, other in SEPARATE_ROOMS.items():
            if str(path.relative_to(src)).startswith(room) and included.startswith(other):
                yield f"{where}: {room} must not include {included} (room {other})"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src").resolve()
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in BELOW:
            problems.append(f"src/{folder.name}: a layer without a place in tools/check-layers.py")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".h", ".cpp", ".rc"):
                problems.extend(problems_of(path, folder.name, src))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
