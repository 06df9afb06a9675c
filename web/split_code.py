#!/usr/bin/env python3
"""The game's code in two parts, for a first frame that waits for less.

  split_code.py split <named wasm> <later list> <first part out> <later part out> [<names out>]
      Moves the functions that the later list names out of the linked wasm (which must carry
      its function names: linked with --profiling-funcs) into a module of their own, which the
      page fetches once the first part runs (web/index.html, joinLaterCode). The first part
      keeps everything else: a function the list does not name (a new or renamed one) stays
      there, so a stale list costs bytes before the first frame, never a missing function.
      <names out>, when given, gets the placeholder indices and the names of the functions
      moved, for reading a placeholder's index in the page's warning.
  split_code.py split-with-names <named wasm> <later list> <first part out> <later part out>
      The same, both parts keeping the functions' names (for a profile of the page in play).
  split_code.py list <later part> <its symbols> <later list out>
      Writes the later list from the functions defined in a later part that wasm-split made
      from a profile of the boot and the splash (web/tools/later_code.mjs), with its symbol
      map (--symbolmap), whose first entries are the functions it imports from the first.

The list holds a hash of each function's name (as binaryen spells it), not the name: the
names of templates run to hundreds of characters. 48 bits of FNV-1a: among ten thousand names
the chance that two share a hash is about one in five million, and such a pair could only move
one more function to the later part.
"""
import os
import subprocess
import sys
import tempfile

# The features that the emscripten link's output uses (exceptions are WebAssembly's own).
FEATURES = ['--enable-exception-handling', '--enable-mutable-globals', '--enable-sign-ext']


def name_hash(name):
    h = 0xcbf29ce484222325
    for b in name.encode('utf-8'):
        h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
    return '%012x' % (h >> 16)


def read_list(path):
    with open(path, encoding='utf-8') as f:
        return {line.strip() for line in f if line.strip() and not line.startswith('#')}


def function_names(wasm):
    """The defined and imported functions' names as binaryen spells them, by index."""
    out = subprocess.run(['wasm-opt', *FEATURES, wasm, '--print-function-map', '--quiet'],
                         check=True, capture_output=True, text=True).stdout
    names = []
    for line in out.splitlines():
        index, sep, name = line.partition(':')
        if sep and index.isdigit():
            names.append(name)
    return names


def split(named, listed, first_out, later_out, names_out=None, keep_names=False):
    wanted = read_list(listed)
    names = function_names(named)
    later = [n for n in names if name_hash(n) in wanted]
    if not later:
        sys.exit(f'split_code.py: no function of {named} is in {listed}: the wasm carries no '
                 'names (link it with --profiling-funcs) or the list is stale '
                 '(node web/tools/later_code.mjs writes it again)')
    with tempfile.TemporaryDirectory() as scratch:
        split_list = os.path.join(scratch, 'later.txt')
        with open(split_list, 'w', encoding='utf-8') as f:
            f.write('\n'.join(later) + '\n')
        args = ['wasm-split', *FEATURES, '--split', named, f'--split-funcs=@{split_list}',
                '-o1', first_out, '-o2', later_out]
        if names_out:
            args.append('--placeholdermap')
        if keep_names:
            args.append('-g')
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        if names_out:
            os.replace(first_out + '.placeholders', names_out)
    print(f'split_code.py: {len(later)} of {len(names)} functions in the later part')


def leb(data, i):
    value = shift = 0
    while True:
        byte = data[i]
        i += 1
        value |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            return value, i


def imported_functions(wasm):
    """How many functions the module imports (they come first in its function indices)."""
    with open(wasm, 'rb') as f:
        data = f.read()
    i = 8
    while i < len(data):
        section, i = data[i], i + 1
        size, i = leb(data, i)
        if section == 2:
            count, j = leb(data, i)
            functions = 0
            for _ in range(count):
                for _ in range(2):  # module and field names
                    length, j = leb(data, j)
                    j += length
                kind, j = data[j], j + 1
                if kind == 0:  # function: its type
                    functions += 1
                    _, j = leb(data, j)
                elif kind == 1:  # table: element type, limits
                    flags, j = leb(data, j + 1)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 2:  # memory: limits
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 3:  # global: type, mutability
                    j += 2
                elif kind == 4:  # tag: attribute, type
                    _, j = leb(data, j + 1)
            return functions
        i += size
    return 0


def write_list(later, symbols, out):
    imports = imported_functions(later)
    with open(symbols, encoding='utf-8') as f:
        entries = [line.rstrip('\n').partition(':') for line in f if ':' in line]
    names = [name for index, _, name in entries if int(index) >= imports]
    hashes = sorted({name_hash(n) for n in names})
    with open(out, 'w', encoding='utf-8') as f:
        f.write('# The functions of the game\'s later code (web/split_code.py): a hash of each name.\n')
        f.write('# Written by web/tools/later_code.mjs from what the boot and the splash run.\n')
        f.write('\n'.join(hashes) + '\n')
    print(f'split_code.py: {len(hashes)} functions listed in {out}')


if __name__ == '__main__':
    if len(sys.argv) in (6, 7) and sys.argv[1] == 'split':
        split(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == 'split-with-names':
        split(*sys.argv[2:6], keep_names=True)
    elif len(sys.argv) == 5 and sys.argv[1] == 'list':
        write_list(*sys.argv[2:])
    else:
        sys.exit(__doc__)
