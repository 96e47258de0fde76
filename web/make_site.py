#!/usr/bin/env python3
"""Karel's web site: plain static files, for any web server.

  make_site.py assemble --web DIR --app DIR --font TTF --font-licence TXT --cp437 CPP
                        --lessons DIR --out DIR
      Puts the page (from web/) with the teacher's view (opettaja/, its characters from the
      program's code page table in --cp437), the program (karel.js and karel.wasm from --app), the font,
      the lesson (the .KAR, .TAVOITE and .KGB files at the top of --lessons, as lesson.json),
      the icons and the service worker with the files it keeps into --out, and nothing else.
      Every file but the pages (*.html), the worker and the manifest is named by its
      content (page.1a2b3c4d5e.js), and what refers to it by that name: a browser or a cache
      that keeps a file keeps the right one, and never pairs a page with another build's
      files. The worker knows each file's digest and takes in no file of another build.
  make_site.py archive --site DIR --out FILE.tar.gz
      The site as one folder, karel/, in a tarball.
"""
import argparse
import base64
import gzip
import hashlib
import io
import json
import os
import re
import shutil
import struct
import sys
import tarfile
import zlib

PAGE_FILES = ['index.html', 'page.css', 'page.js', 'access.js', 'bytes.js', 'storage.js',
              'file_tools.js', 'offline.js', 'touch.js', 'class_api.js', 'sync.js', 'classroom.js',
              'classroom.css', 'manifest.json', 'statement.css']
# The accessibility statement, with the school's feedback address and the date of the last
# assessment put in.
STATEMENT = 'saavutettavuusseloste.html'
ASSESSED = '2027-01-03'
FEEDBACK_ADDRESS = re.compile(r'^([^\s@<>"\'&]+@[^\s@<>"\'&]+\.[^\s@<>"\'&]+|https?://[^\s<>"\']+)$')
# The teacher's view of a class, which the class server serves at /opettaja/; its programs are
# shown with the screen's characters (opettaja/cp437.js, from the program's own table).
TEACHER_FILES = ['opettaja/index.html', 'opettaja/teacher.js', 'opettaja/teacher.css']
CP437_SCRIPT = 'opettaja/cp437.js'
APP_FILES = ['karel.js', 'karel.wasm']
FONT = 'DejaVuSansMono.ttf'
FONT_LICENCE = 'DejaVuSansMono-LICENSE.txt'
WORKER = 'sw.js'
LESSON = 'lesson.json'
ICON_SIZES = [192, 512]

# As the page's import takes them (web/file_tools.js).
MAX_NAME_LENGTH = 255
MAX_FILE_BYTES = 1024 * 1024
WORLD_BYTES = 1674
LESSON_FILE = re.compile(r'.*\.(kar|kgb|tavoite)$', re.IGNORECASE | re.DOTALL)
WORLD_FILE = re.compile(r'.*\.(kar|tavoite)$', re.IGNORECASE | re.DOTALL)


class SiteError(Exception):
    pass


# ---- The lesson ----

def name_problem(name):
    """Why the page could not offer a lesson file of this name, or None."""
    if name.startswith('.'):
        return 'a name beginning with "." is hidden in Karel'
    for c in name:
        if c in '*?':
            return f'"{c}" is a wildcard in Karel'
        if c in '\\/':
            return f'"{c}" separates directories in Karel'
        try:
            byte = c.encode('cp437')[0]
        except UnicodeEncodeError:
            return f'"{c}" has no code page 437 form'
        if byte < 0x20:
            return f'"{shown(c)}" cannot be typed in Karel'
    if re.match(r'[a-z]:', name, re.IGNORECASE):
        return f'"{name[:2]}" is a drive in Karel'
    if len(name) > MAX_NAME_LENGTH:
        return f'longer than {MAX_NAME_LENGTH} characters'
    return None


def shown(text):
    """A name as a message can show it: a control character (a newline, say) escaped."""
    return ''.join(c if c.isprintable() else repr(c)[1:-1] for c in text)


def lesson_files(directory, skipped=None):
    """The lesson's files, [(name, bytes)] in order; SiteError for anything the page cannot use.
    The other files of the directory go to skipped, when given."""
    if not os.path.isdir(directory):
        raise SiteError(f'LESSONS={directory}: not a directory')
    files = []
    problems = []
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if not LESSON_FILE.match(name) or not os.path.isfile(path):
            if skipped is not None and os.path.isfile(path) and not name.startswith('.'):
                skipped.append(name)
            continue
        size = os.path.getsize(path)
        problem = name_problem(name)
        if problem is None and size > MAX_FILE_BYTES:
            problem = f'{size} bytes, more than {MAX_FILE_BYTES}'
        if problem is None and WORLD_FILE.match(name) and size < WORLD_BYTES:
            problem = f'{size} bytes: a world file has {WORLD_BYTES}'
        if problem is not None:
            problems.append(f'{shown(path)}: {problem}')
            continue
        with open(path, 'rb') as f:
            files.append((name, f.read()))
    folded = {}
    for name, _ in files:
        other = folded.setdefault(name.upper(), name)
        if other != name:
            problems.append(f'{shown(directory)}: {shown(other)} and {shown(name)} differ only in case')
    if problems:
        raise SiteError('the lesson has files the page cannot use:\n  ' + '\n  '.join(problems))
    if not files:
        raise SiteError(f'LESSONS={directory}: no .KAR, .TAVOITE or .KGB files at its top')
    return files


def lesson_json(files):
    pack = {'files': [{'name': name, 'data': base64.b64encode(data).decode('ascii')}
                      for name, data in files]}
    return (json.dumps(pack, ensure_ascii=False, separators=(',', ':')) + '\n').encode('utf-8')


# ---- The accessibility statement ----

def statement_page(template, feedback, assessed):
    """The statement with the feedback address (an e-mail address or a web address; '' for
    none yet, which the page then says) and the date (YYYY-MM-DD) of the last assessment, the
    developers' own when it is empty."""
    assessed = assessed or ASSESSED
    if feedback and not FEEDBACK_ADDRESS.match(feedback):
        raise SiteError(f'FEEDBACK={feedback}: not an e-mail address or an http(s) address')
    match = re.match(r'^(\d{4})-(\d{2})-(\d{2})$', assessed)
    if not match:
        raise SiteError(f'ASSESSED={assessed}: not a date as YYYY-MM-DD')
    year, month, day = match.groups()
    text = template.replace('@ASSESSED@', assessed)
    text = text.replace('@ASSESSED_FI@', f'{int(day)}.{int(month)}.{year}')
    if feedback:
        href = feedback if feedback.startswith(('http://', 'https://')) else f'mailto:{feedback}'
        text = text.replace('mailto:@FEEDBACK@', href).replace('@FEEDBACK@', feedback)
        text = re.sub(r'\n<p id="no-feedback" hidden>.*?</p>', '', text, flags=re.DOTALL)
    else:
        text = re.sub(r'\n<p id="feedback">.*?</p>', '', text, flags=re.DOTALL)
        text = text.replace('<p id="no-feedback" hidden>', '<p id="no-feedback">')
    if '@' + 'FEEDBACK@' in text or '@ASSESSED' in text:
        raise SiteError(f'{STATEMENT}: a value has no place to go')
    return text.encode('utf-8')


# ---- Code page 437 for the teacher's view ----

def cp437_glyphs(source):
    """The 256 characters of Karel's screen, read from the program's own table (the Glyphs
    array of platform/cp437.cpp), so that the view and the screen never differ."""
    with open(source, encoding='utf-8') as f:
        text = f.read()
    table = re.search(r'Glyphs\s*=\s*\{(.*?)\};', text, re.DOTALL)
    if table is None:
        raise SiteError(f'{source}: no Glyphs table')
    glyphs = []
    for match in re.finditer(r"U'(\\.|[^'\\])'|0x([0-9A-Fa-f]+)", table.group(1)):
        if match.group(2) is not None:
            glyphs.append(chr(int(match.group(2), 16)))
        else:
            glyph = match.group(1)
            glyphs.append(glyph[1] if glyph.startswith('\\') else glyph)
    if len(glyphs) != 256:
        raise SiteError(f'{source}: the Glyphs table has {len(glyphs)} characters, not 256')
    return glyphs


def cp437_script(glyphs):
    return ("'use strict';\n// Karel's screen characters, byte by byte (made from the program's table).\n"
            f"const KarelCp437 = {json.dumps(''.join(glyphs), ensure_ascii=True)};\n").encode('utf-8')


# ---- The icon: Karel heading east in a walled world, in the PC's colours ----

ICON_GRID = 32
COLOURS = {
    'blue': (0x00, 0x00, 0xAA, 255),
    'white': (0xFF, 0xFF, 0xFF, 255),
    'grey': (0xAA, 0xAA, 0xAA, 255),
    'yellow': (0xFF, 0xFF, 0x55, 255),
    'cyan': (0x55, 0xFF, 0xFF, 255),
}


def icon_pixels():
    """The icon as rows of ICON_GRID colours (None for transparent)."""
    n = ICON_GRID
    pixels = [[None] * n for _ in range(n)]

    def put(x, y, colour):
        if 0 <= x < n and 0 <= y < n:
            pixels[y][x] = colour

    # A rounded square of blue.
    radius = 4
    for y in range(n):
        for x in range(n):
            cx = min(max(x, radius - 0.5), n - radius - 0.5)
            cy = min(max(y, radius - 0.5), n - radius - 0.5)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2:
                put(x, y, 'blue')
    # The world's border, a double wall.
    for inset in (3, 5):
        for i in range(inset, n - inset):
            for x, y in ((i, inset), (i, n - 1 - inset), (inset, i), (n - 1 - inset, i)):
                put(x, y, 'white')
    # Street corners above and below.
    for cy in (9, 22):
        for cx in (9, 16, 23):
            for d in (-1, 0, 1):
                put(cx + d, cy, 'grey')
                put(cx, cy + d, 'grey')
    # A beeper on the corner ahead.
    for y in range(12, 20):
        for x in range(18, 27):
            if (x - 22) ** 2 + (y - 15.5) ** 2 <= 9:
                put(x, y, 'cyan')
    # Karel, pointing east.
    for dy in range(-5, 5):
        reach = 5 - abs(dy + 0.5)
        for x in range(8, 8 + round(1.6 * reach) + 1):
            put(x, 16 + dy, 'yellow')
    return pixels


def icon_svg(pixels):
    """The pixels as rectangles: runs of one colour in a row, the same runs of the rows below
    taken in."""
    n = len(pixels)
    runs = {}  # (x, width, colour) -> [first row, rows]
    done = []
    for y, row in enumerate(pixels):
        seen = set()
        x = 0
        while x < n:
            end = x
            while end < n and row[end] == row[x]:
                end += 1
            key = (x, end - x, row[x])
            if row[x] is not None:
                seen.add(key)
                if key in runs and runs[key][0] + runs[key][1] == y:
                    runs[key][1] += 1
                else:
                    if key in runs:
                        done.append((key, runs[key]))
                    runs[key] = [y, 1]
            x = end
        for key in [key for key in runs if key not in seen]:
            done.append((key, runs.pop(key)))
    done.extend(runs.items())
    rects = []
    for (x, width, colour), (y, height) in sorted(done, key=lambda item: (item[1][0], item[0][0])):
        r, g, b, _ = COLOURS[colour]
        rects.append(f'<rect x="{x}" y="{y}" width="{width}" height="{height}" '
                     f'fill="#{r:02x}{g:02x}{b:02x}"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {0} {0}" '
            'shape-rendering="crispEdges">\n<title>Karel</title>\n{1}\n</svg>\n'
            .format(n, '\n'.join(rects))).encode('utf-8')


def icon_png(pixels, size):
    """The pixels scaled to size × size (each grid cell a block), as an RGBA PNG."""
    n = len(pixels)
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        row = pixels[y * n // size]
        for x in range(size):
            colour = row[x * n // size]
            raw.extend(COLOURS[colour] if colour is not None else (0, 0, 0, 0))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


# ---- The site ----

# The files that keep their names: the addresses a browser asks for without having read
# anything of the site (a page, the worker), and the manifest, which an installed app asks for
# by the name it had.
# Pages keep their addresses (a link to the accessibility statement or to /opettaja/ must hold).
def keeps_name(name):
    return name.endswith('.html') or name in (WORKER, 'manifest.json')


TEXT_FILE = re.compile(r'.*\.(html|js|css|json|svg|webmanifest)$')
# A file name as the site's text quotes it: between quotes, or in a CSS url( ).
REFERENCE = re.compile(r'(?:(?<=["\'`])|(?<=url\())([^"\'`()\s<>?#]+)(?=["\'`)])')


def resolved(referrer, reference):
    """The site's file that reference, in referrer, names, as a path inside the site."""
    if reference.startswith(('/', 'data:', 'http:', 'https:', 'blob:')):
        return None
    path = os.path.normpath(os.path.join(os.path.dirname(referrer), reference))
    return None if path.startswith('..') else path.replace(os.sep, '/')


def content_name(name, data):
    directory, base = os.path.split(name)
    stem, dot, extension = base.partition('.')
    digest = hashlib.sha256(data).hexdigest()[:10]
    base = f'{stem}.{digest}.{extension}' if dot else f'{stem}.{digest}'
    return f'{directory}/{base}' if directory else base


def named_by_content(contents):
    """The site's files under their final names: each file that refers to others with their
    names in it, a file that may change named by its content."""
    references = {}
    for name, data in contents.items():
        found = set()
        if TEXT_FILE.match(name):
            for match in REFERENCE.finditer(data.decode('utf-8', 'replace')):
                target = resolved(name, match.group(1))
                if target in contents and target != name:
                    found.add(target)
        references[name] = found
    final = {}
    result = {}
    visiting = set()

    def place(name):
        if name in final:
            return
        if name in visiting:
            raise SiteError(f'{name}: its files refer to each other in a circle')
        visiting.add(name)
        for target in sorted(references[name]):
            place(target)
        visiting.discard(name)
        data = contents[name]
        if references[name]:
            def renamed(match):
                target = resolved(name, match.group(1))
                if target not in references[name]:
                    return match.group(0)
                relative = os.path.relpath(final[target], os.path.dirname(name) or '.')
                return relative.replace(os.sep, '/')
            data = REFERENCE.sub(renamed, data.decode('utf-8')).encode('utf-8')
        final[name] = name if keeps_name(name) else content_name(name, data)
        result[final[name]] = data

    for name in sorted(contents):
        place(name)
    return result


def version_of(contents):
    digest = hashlib.sha256()
    for name in sorted(contents):
        digest.update(name.encode('utf-8') + b'\0')
        digest.update(hashlib.sha256(contents[name]).digest())
    return digest.hexdigest()[:20]


def worker(template, version, contents):
    """The worker, with each file it keeps and that file's SHA-256."""
    digests = {name: hashlib.sha256(data).hexdigest() for name, data in sorted(contents.items())}
    # A folder's own address (./, opettaja/) is its index.html.
    folders = {(name[:-len('index.html')] or './'): digest for name, digest in digests.items()
               if os.path.basename(name) == 'index.html'}
    digests = {**folders, **digests}
    text = template.replace("'@VERSION@'", json.dumps(version))
    text = text.replace("{'@FILES@': ''}", json.dumps(digests, indent=0))
    if '@VERSION@' in text or '@FILES@' in text:
        raise SiteError('sw.js: the version or the file list has no place to go')
    return text.encode('utf-8')


def write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, 'wb') as f:
        f.write(data)


def assemble(args):
    contents = {}
    for name in PAGE_FILES + TEACHER_FILES:
        with open(os.path.join(args.web, name), 'rb') as f:
            contents[name] = f.read()
    for name in APP_FILES:
        with open(os.path.join(args.app, name), 'rb') as f:
            contents[name] = f.read()
    for name, source in ((FONT, args.font), (FONT_LICENCE, args.font_licence)):
        with open(source, 'rb') as f:
            contents[name] = f.read()
    contents[CP437_SCRIPT] = cp437_script(cp437_glyphs(args.cp437))
    skipped = []
    contents[LESSON] = lesson_json(lesson_files(args.lessons, skipped))
    if skipped:
        print(f'make_site: not lesson files, left out: {", ".join(shown(name) for name in skipped)}',
              file=sys.stderr)
    with open(os.path.join(args.web, STATEMENT), encoding='utf-8') as f:
        contents[STATEMENT] = statement_page(f.read(), args.feedback, args.assessed)
    pixels = icon_pixels()
    contents['icon.svg'] = icon_svg(pixels)
    for size in ICON_SIZES:
        contents[f'icon-{size}.png'] = icon_png(pixels, size)
    contents = named_by_content(contents)
    version = version_of(contents)
    with open(os.path.join(args.web, WORKER), encoding='utf-8') as f:
        contents[WORKER] = worker(f.read(), version, contents)

    os.makedirs(args.out, exist_ok=True)
    for name, data in contents.items():
        os.makedirs(os.path.dirname(os.path.join(args.out, name)), exist_ok=True)
        write_if_changed(os.path.join(args.out, name), data)
    # What an earlier build put there and this one does not.
    wanted = set(contents)
    for directory, folders, files in os.walk(args.out, topdown=False):
        for name in files + folders:
            path = os.path.join(directory, name)
            inside = os.path.relpath(path, args.out).replace(os.sep, '/')
            if inside in wanted or any(other.startswith(inside + '/') for other in wanted):
                continue
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as f:
            f.write(version + '\n')


def archive(args):
    """karel/ and the site's files, with the same owner, modes and time whatever the machine."""
    if not os.path.isfile(os.path.join(args.site, WORKER)):
        raise SiteError(f'{args.site}: no site there (build it first)')
    entries = []
    for directory, folders, files in os.walk(args.site):
        folders.sort()
        inside = os.path.relpath(directory, args.site).replace(os.sep, '/')
        prefix = '' if inside == '.' else f'{inside}/'
        entries += [(f'{prefix}{name}', True) for name in folders]
        entries += [(f'{prefix}{name}', False) for name in files]
    stamp = int(os.path.getmtime(os.path.join(args.site, WORKER)))
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode='w', format=tarfile.PAX_FORMAT) as tar:
        def entry(name, kind, mode, size=0):
            info = tarfile.TarInfo(name)
            info.type, info.mode, info.size, info.mtime = kind, mode, size, stamp
            info.uid = info.gid = 0
            info.uname = info.gname = 'root'
            return info
        tar.addfile(entry('karel', tarfile.DIRTYPE, 0o755))
        for name, folder in sorted(entries):
            if folder:
                tar.addfile(entry(f'karel/{name}', tarfile.DIRTYPE, 0o755))
                continue
            with open(os.path.join(args.site, name), 'rb') as f:
                data = f.read()
            tar.addfile(entry(f'karel/{name}', tarfile.REGTYPE, 0o644, len(data)), io.BytesIO(data))
    with open(args.out, 'wb') as f:
        with gzip.GzipFile(filename='', mode='wb', fileobj=f, mtime=stamp) as packed:
            packed.write(buffer.getvalue())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    commands = parser.add_subparsers(dest='command', required=True)
    build = commands.add_parser('assemble')
    for option in ('--web', '--app', '--font', '--font-licence', '--cp437', '--lessons', '--out'):
        build.add_argument(option, required=True)
    build.add_argument('--stamp')
    build.add_argument('--feedback', default='')
    build.add_argument('--assessed', default=ASSESSED)
    pack = commands.add_parser('archive')
    pack.add_argument('--site', required=True)
    pack.add_argument('--out', required=True)
    args = parser.parse_args()
    try:
        (assemble if args.command == 'assemble' else archive)(args)
    except (SiteError, OSError) as error:
        sys.exit(f'make_site: {error}')


if __name__ == '__main__':
    main()
