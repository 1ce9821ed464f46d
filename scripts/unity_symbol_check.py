#!/usr/bin/env python3
"""Finds what the unity batches of the product's libraries join silently.

    scripts/unity_symbol_check.py BUILD_FOLDER

Reads the unity batches' object files of the product's libraries in a build with line tables (the
sanitizer builds, -g1) and lists, for each batch, the file-local functions (in an unnamed namespace, or static)
of one name that come from two of its source files. In one batch such functions are overloads of each other:
with the same parameters the build fails, but with different ones a call may silently reach the other
file's function. Exits 1 when it finds one; the remedy is a new name for one of them, or its file in
AEI_UNITY_ALONE (cmake/AeiTargets.cmake). A constexpr function evaluated only at compile time leaves no
symbol and is not seen.
"""
import collections
import glob
import os
import re
import subprocess
import sys


def split_name(symbol):
    depth = 0
    for i, ch in enumerate(symbol):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif ch == '(' and depth == 0:
            return symbol[:i], symbol[i:]
    return symbol, ''


def local_functions(obj):
    """(name, parameters, source file) of each file-local function the object defines."""
    out = subprocess.run(['nm', '-C', '-l', '--defined-only', obj], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) < 3 or parts[1] not in 'tTwW' or '\t' not in parts[2]:
            continue
        symbol, where = parts[2].rsplit('\t', 1)
        symbol = symbol.replace('(anonymous namespace)::', '@')
        name, params = split_name(symbol)
        base = re.sub(r'<.*', '', name)  # the function's own path, without template arguments
        if ' ' in base:
            base = base.split(' ')[-1]  # a return type before it
        if not params or not base or not ('@' in base or parts[1] == 't'):
            continue
        # Library templates instantiated for a local type, lambdas, and the members of classes local to a
        # function (named after the function) are not functions of the file's own.
        if base.startswith(('std::', '__')) or 'lambda' in symbol or '_GLOBAL__' in symbol or ')::' in symbol:
            continue
        yield base, params, os.path.normpath(where.rsplit(':', 1)[0])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    objects = [o for o in glob.glob(os.path.join(build, '**', 'CMakeFiles', 'aei_*.dir', '**', '*.o'),
                                    recursive=True) if '/aei_testing.dir/' not in o]
    if not objects:
        sys.exit(f'no object files of the product libraries under {build}')
    batches = [o for o in objects if '/Unity/unity_' in o]
    if not batches:
        sys.exit(f'no unity batches under {build}: it is checked in a build configured with -DAEI_UNITY=ON')
    clashes = 0
    for obj in sorted(batches):
        owners = collections.defaultdict(set)
        for name, params, source in local_functions(obj):
            owners[name].add((source, params))
        for name, defs in sorted(owners.items()):
            if len({source for source, _ in defs}) > 1:
                clashes += 1
                listed = '; '.join(f'{source} {params}' for source, params in sorted(defs))
                print(f'{os.path.relpath(obj, build)}: {name.replace("@", "(file-local)::")} in {listed}')
    if clashes:
        print(f'{clashes} file-local names meet in a unity batch: rename one, or list its file in '
              'AEI_UNITY_ALONE (cmake/AeiTargets.cmake)')
        return 1
    print(f'unity batches: no file-local function name from two files of a batch ({len(batches)} checked)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
