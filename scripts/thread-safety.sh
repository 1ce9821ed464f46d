#!/usr/bin/env bash
# The thread-safety pass: compiles (syntax only, nothing is built) with clang++ -Wthread-safety -Werror every
# product source and header-only class that uses the annotated mutex (platform/mutex.h), so that a member
# read or written without the lock its GUARDED_BY names, or a REQUIRES function called without it, fails the
# test command. Guarded members are private, so the sources of the classes that own a mutex are the only ones
# that can break a lock rule. Takes the compile commands of a configured build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${AEI_JOBS:-$(nproc)}
compiler=${AEI_CLANG:-clang++}
[ -f "${build}/compile_commands.json" ] || { echo "no ${build}/compile_commands.json: configure first" >&2; exit 2; }

/usr/bin/python3 - "${PWD}" "${build}/compile_commands.json" "${compiler}" > "${build}/thread-safety.cmds" <<'PY'
import json, os, re, shlex, sys
root, commands_file, compiler = sys.argv[1:4]
folders = ["platform", "core", "tags", "inventory", "reports", "comm", "devices", "sites", "program", "ui", "app",
           "tools", "office"]
uses = re.compile(r"platform::Mutex|GUARDED_BY|REQUIRES\(")
commands = {entry["file"]: entry for entry in json.load(open(commands_file))}

def uses_mutex(path):
    return os.path.exists(path) and uses.search(open(path, encoding="utf-8", errors="replace").read()) is not None

def command(flags_of, unit, extra):
    entry = commands[flags_of]
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = True
        elif not word.startswith("-fsanitize") and word != flags_of:
            kept.append(word)
    # Only the thread-safety analysis: the build's other warnings are the build's business.
    kept += ["-fsyntax-only", "-Wno-everything", "-Wthread-safety", "-Werror"] + extra + [unit]
    return "cd " + shlex.quote(entry["directory"]) + " && " + shlex.join([compiler] + kept)

lines = []
for folder in folders:
    for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
        sources = sorted(os.path.join(directory, n) for n in names if n.endswith(".cpp"))
        for source in sources:
            if uses_mutex(source) or uses_mutex(source[:-4] + ".h"):
                if source not in commands:
                    sys.exit(f"{source} is not in the build's compile commands")
                lines.append(command(source, source, []))
        # A header without a source of its own is checked alone, with the options of its folder's sources.
        for header in sorted(os.path.join(directory, n) for n in names if n.endswith(".h")):
            if header == os.path.join(root, "platform", "mutex.h") or not uses_mutex(header):
                continue
            if os.path.exists(header[:-2] + ".cpp"):
                continue
            known = [s for s in sources if s in commands]
            if not known:
                sys.exit(f"{header}: no compiled source in its folder to take the options from")
            lines.append(command(known[0], header, ["-x", "c++"]))
if not lines:
    sys.exit("no source uses platform::Mutex")
print("\n".join(lines))
PY
echo "thread-safety pass: $(wc -l < "${build}/thread-safety.cmds") files"
tr '\n' '\0' < "${build}/thread-safety.cmds" | xargs -0 -P "${jobs}" -n 1 bash -c
