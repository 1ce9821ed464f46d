#!/usr/bin/env python3
"""Finds what a unity build of the product's libraries would join silently.

    scripts/unity_symbol_check.py BUILD_FOLDER

Reads the object files of a build that compiles each file alone (the ASan build) and lists, per product
library, the file-local functions (in an unnamed namespace, or static) of one name defined in two of its files
that both go into unity batches (cmake/AeiTargets.cmake names the files compiled alone). In one batch such
functions are overloads of each other: with the same parameters the build fails, but with different ones a
call may silently reach the other file's function. Exits 1 when it finds one.
"""
import collections
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def alone_files():
    text = open(os.path.join(ROOT, 'cmake', 'AeiTargets.cmake')).read()
    match = re.search(r'set\(AEI_UNITY_ALONE\s(.*?)\)', text, re.S)
    return set(match.group(1).split()) if match else set()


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
    out = subprocess.run(['nm', '-C', '--defined-only', obj], capture_output=True, text=True, check=True).stdout
    found = set()
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) < 3 or parts[1] not in 'tTwW':
            continue
        symbol = parts[2].replace('(anonymous namespace)::', '@')
        name, params = split_name(symbol)
        if not params:
            continue
        base = re.sub(r'<.*', '', name)  # the function's own path, without template arguments
        if ' ' in base:
            base = base.split(' ')[-1]  # a return type before it
        if not ('@' in base or parts[1] == 't'):
            continue
        if not base or base.startswith(('std::', '__')) or 'lambda' in symbol or '_GLOBAL__' in symbol:
            continue
        found.add((base, params))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    alone = alone_files()
    by_library = collections.defaultdict(list)
    for obj in glob.glob(os.path.join(build, '**', 'CMakeFiles', 'aei_*.dir', '**', '*.o'), recursive=True):
        library = re.search(r'CMakeFiles/(aei_[^/]+)\.dir/', obj).group(1)
        if library == 'aei_testing':
            continue
        folder = os.path.dirname(os.path.relpath(obj, build).split('/CMakeFiles/')[0] + '/')
        inner = obj.split('.dir/', 1)[1][:-len('.o')]
        source = os.path.normpath(os.path.join(folder, inner))
        by_library[library].append((source, obj))
    if not by_library:
        sys.exit(f'no object files of the product libraries under {build}')
    clashes = 0
    for library, objects in sorted(by_library.items()):
        owners = collections.defaultdict(set)
        for source, obj in objects:
            if source in alone:
                continue
            for name, params in local_functions(obj):
                owners[name].add((source, params))
        for name, defs in sorted(owners.items()):
            if len({source for source, _ in defs}) > 1:
                clashes += 1
                listed = '; '.join(f'{source} {params}' for source, params in sorted(defs))
                print(f'{library}: {name.replace("@", "(file-local)::")} in {listed}')
    if clashes:
        print(f'{clashes} file-local names would meet in a unity batch: rename one, or list its file in '
              'AEI_UNITY_ALONE (cmake/AeiTargets.cmake)')
        return 1
    print(f'unity batches: no file-local function names shared within a library '
          f'({sum(len(o) for o in by_library.values())} object files checked)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
