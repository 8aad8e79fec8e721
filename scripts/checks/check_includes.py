#!/usr/bin/env python3
"""Include rules of app/ and host/.

Layers from the bottom: core, platform, features, shell (with app/main.*), host. A file includes
only its own layer or those below, and no folders include each other, directly or around a loop.

Areas use each other only through what they export: a file of app/features/A includes a header
of app/features/B (A != B) only when B's exports.txt lists it. That file names one header a line,
relative to the area's folder, with blank lines and `#` comments allowed; an area without one
exports nothing. Every line must name a header of the area, and a page (a header named *_page.h)
is never exported: including another area's page fails even when it is listed.
Prints every violation as `path:line: message` and exits 1 if there is any.
"""
import re
import sys
from collections import deque
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYERS = ["core", "platform", "features", "shell", "host"]
LAYOUT = "app/core, app/platform, app/features/<area>, app/shell, app/main.*"
EXPORTS = "exports.txt"


def layer_of(path):
    """The layer of a root-relative path, or None for a file of app/ outside every layer."""
    parts = path.split("/")
    if parts[0] == "host":
        return "host"
    if len(parts) > 2 and parts[1] in ("core", "platform", "features", "shell"):
        return parts[1]
    if len(parts) == 2 and parts[1].split(".")[0] == "main":
        return "shell"
    return None


def area_of(path):
    """The feature area of app/features/<area>/..., else None."""
    parts = path.split("/")
    return parts[2] if len(parts) > 3 and parts[1] == "features" else None


def sources(root):
    for top in ("app", "host"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix in (".h", ".cpp", ".inc") and file.is_file():
                yield file.relative_to(root).as_posix()


def resolve(root, including, written):
    """Where the compiler finds a quoted include: beside the including file, then under app/.
    None when that is no file of app/ or host/ (system and generated headers)."""
    for base in ((root / including).parent, root / "app"):
        candidate = (base / written).resolve()
        if candidate.is_file() and candidate.is_relative_to(root):
            target = candidate.relative_to(root).as_posix()
            if target.split("/")[0] in ("app", "host"):
                return target
    return None


def read_includes(root):
    """Every include that names a file of the tree, as (path, line, written, target)."""
    includes = []
    for path in sources(root):
        text = (root / path).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            target = resolve(root, path, match.group(1)) if match else None
            if target:
                includes.append((path, number, match.group(1), target))
    return includes


def read_exports(root):
    """Each area's exported headers as root-relative paths, and the violations of the lists."""
    exports, violations = {}, []
    features = root / "app" / "features"
    for folder in sorted(features.glob("*/")):
        listed = set()
        exports[folder.name] = listed
        listing = folder / EXPORTS
        if not listing.is_file():
            continue
        where = listing.relative_to(root).as_posix()
        text = listing.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            name = line.strip()
            if not name or name.startswith("#"):
                continue
            header = (folder / name).resolve()
            if not header.is_relative_to(folder.resolve()):
                violations.append(f'{where}:{number}: exports a file outside features/{folder.name}'
                                  f' ("{name}")')
            elif not header.is_file():
                violations.append(f'{where}:{number}: exports a missing file ("{name}")')
            elif header.suffix != ".h":
                violations.append(f'{where}:{number}: exports a file that is no header ("{name}")')
            elif header.name.endswith("_page.h"):
                violations.append(f'{where}:{number}: a page is never exported ("{name}")')
            else:
                listed.add(header.relative_to(root).as_posix())
    return exports, violations


def area_violations(includes, exports):
    violations = []
    for path, line, written, target in includes:
        source_area, target_area = area_of(path), area_of(target)
        if not source_area or not target_area or source_area == target_area:
            continue
        if target.endswith("_page.h"):
            violations.append(f"{path}:{line}: features/{source_area} may not include a page of "
                              f'features/{target_area} ("{written}")')
        elif target not in exports.get(target_area, ()):
            violations.append(f"{path}:{line}: features/{source_area} may not include "
                              f'"{written}": not exported by features/{target_area}')
    return violations


def layer_violations(root, includes):
    violations = [f"{path}:1: file outside the layers ({LAYOUT})"
                  for path in sources(root) if layer_of(path) is None]
    for path, line, written, target in includes:
        source_layer, target_layer = layer_of(path), layer_of(target)
        if (source_layer and target_layer
                and LAYERS.index(target_layer) > LAYERS.index(source_layer)):
            violations.append(
                f'{path}:{line}: {source_layer} may not include {target_layer} ("{written}")')
    return violations


def shortest_path(graph, start, goal):
    previous, queue = {start: None}, deque([start])
    while queue:
        node = queue.popleft()
        if node == goal:
            path = []
            while node is not None:
                path.append(node)
                node = previous[node]
            return path[::-1]
        for successor in sorted(graph.get(node, ())):
            if successor not in previous:
                previous[successor] = node
                queue.append(successor)
    return None


def cycle_violations(includes):
    """For every folder edge on a cycle, the shortest cycle through it, with one include per edge.
    Fixing what is printed may leave a longer cycle; the next run shows it."""
    evidence = {}
    for path, line, written, target in includes:
        edge = (str(Path(path).parent), str(Path(target).parent))
        if edge[0] != edge[1]:
            evidence.setdefault(edge, (path, line, written))
    graph = {}
    for source, target in evidence:
        graph.setdefault(source, set()).add(target)
    cycles = set()
    for source, target in evidence:
        back = shortest_path(graph, target, source)
        if back:
            loop = [source] + back[:-1]
            start = loop.index(min(loop))
            cycles.add(tuple(loop[start:] + loop[:start]))
    violations = []
    for loop in sorted(cycles):
        edges = list(zip(loop, loop[1:] + loop[:1]))
        path, line, _ = evidence[edges[0]]
        lines = [f"{path}:{line}: folder cycle " + " -> ".join(loop + loop[:1])]
        for edge in edges:
            path, line, written = evidence[edge]
            lines.append(f'    {path}:{line}: #include "{written}"')
        violations.append("\n".join(lines))
    return violations


def main():
    default = Path(__file__).resolve().parents[2]
    root = Path(sys.argv[1] if len(sys.argv) > 1 else default).resolve()
    includes = read_includes(root)
    exports, export_violations = read_exports(root)
    violations = (layer_violations(root, includes) + export_violations
                  + area_violations(includes, exports) + cycle_violations(includes))
    for violation in violations:
        print(violation)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
