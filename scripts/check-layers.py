#!/usr/bin/env python3
"""Checks that every source of src/ includes only headers of its own library
and of the libraries it links, directly or through them. The include path is
src/ for every library, so the link lines of the CMakeLists.txt files are the
rule and this check is its proof. Prints each include that breaks it."""
import os
import re
import subprocess
import sys

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

libraries = {}  # target -> folder under src/
links = {}  # target -> targets of ours it links
for folder, _, files in os.walk("src"):
    if "CMakeLists.txt" not in files:
        continue
    text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
    for name in re.findall(r"add_(?:library|executable)\((\w+)", text):
        libraries[name] = folder
    for name, args in re.findall(r"target_link_libraries\((\w+)([^)]*)\)", text):
        links.setdefault(name, set()).update(
            t for t in re.findall(r"\b(\w+)\b", args) if t in libraries or t.startswith("tomario_"))


def reachable(target):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        if t not in seen:
            seen.add(t)
            todo.extend(links.get(t, ()))
    return seen


def owner(path):
    """The library whose folder holds the file most closely."""
    best = None
    for target, folder in libraries.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(libraries[best])):
            best = target
    return best


# A folder of main.cpp declares the executable beside the layers: a file there
# belongs to the executable only when no deeper folder claims it.
sources = subprocess.run(["git", "ls-files", "src/*.cpp", "src/*.h"], capture_output=True,
                         text=True, check=True).stdout.split()
broken = []
for path in sources:
    mine = owner(path)
    allowed = {libraries[t] for t in reachable(mine) if t in libraries}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        match = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not match:
            continue
        header = "src/" + match.group(1)
        if not os.path.exists(header):
            broken.append(f"{path}:{number}: \"{match.group(1)}\" is not a path from src/")
            continue
        if owner(header) is None or libraries[owner(header)] not in allowed:
            broken.append(f"{path}:{number}: {libraries[mine]} does not link {os.path.dirname(header)}")
for line in broken:
    print(line)
sys.exit(1 if broken else 0)
