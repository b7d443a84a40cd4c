#!/usr/bin/python3
"""Prints one of the character tables of scanner/text/unicode_classes.cpp
as ranges:

  marks     every code point of general category Mn, Mc or Me, from GLib's
            Unicode data (the same data the fuzzer's oracle reads);
  blank     what draws nothing or only space: spaces (Zs), format characters
            (Cf), every Default_Ignorable_Code_Point, the braille blank;
            without the combining marks (capped as marks) and the
            bidirectional embeddings, overrides and isolates (kept apart);
  rtl       what can reorder the sentence around it: bidirectional classes
            R, AL and AN, unassigned code points included at their defaults;
  invisible the combining marks that draw nothing: the marks (Mn, Mc, Me)
            that are Default_Ignorable_Code_Point (the grapheme joiner, the
            variation selectors, ...);
  holding   the punctuation beside which a space allows no line break:
            line-breaking classes OP, QU, CL, CP, B2, EX, IS and SY;

the last four from the Unicode Character Database in /usr/share/unicode
(Debian's unicode-data package)."""

import sys

UCD = '/usr/share/unicode'


def ranges_of(points):
    ranges = []
    for cp in sorted(points):
        if ranges and ranges[-1][1] == cp - 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def ucd_version():
    with open(UCD + '/DerivedCoreProperties.txt') as f:
        return f.readline().split('-')[1].rsplit('.', 1)[0]


def property_points(path, wanted=None):
    """Code points whose value in a UCD property file is one of `wanted`
    (any value, when None)."""
    points = set()
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            field, value = (part.strip() for part in line.split(';')[:2])
            if wanted is not None and value not in wanted:
                continue
            first, _, last = field.partition('..')
            points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def general_categories():
    """Each assigned code point's general category, from UnicodeData.txt."""
    categories = {}
    first = None
    with open(UCD + '/UnicodeData.txt') as f:
        for line in f:
            fields = line.split(';')
            cp, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(', First>'):
                first = cp
                continue
            for point in range(first if name.endswith(', Last>') else cp, cp + 1):
                categories[point] = category
    return categories


def marks():
    from gi.repository import GLib
    kinds = (GLib.UnicodeType.NON_SPACING_MARK, GLib.UnicodeType.SPACING_MARK,
             GLib.UnicodeType.ENCLOSING_MARK)
    points = {cp for cp in range(0x110000)
              if not 0xD800 <= cp <= 0xDFFF and GLib.unichar_type(chr(cp)) in kinds}
    return points, 'GLib %d.%d' % (GLib.MAJOR_VERSION, GLib.MINOR_VERSION)


def blank():
    categories = general_categories()
    points = {cp for cp, category in categories.items() if category in ('Zs', 'Cf')}
    points |= property_points(UCD + '/DerivedCoreProperties.txt',
                              {'Default_Ignorable_Code_Point'})
    points.add(0x2800)
    points -= {cp for cp, category in categories.items() if category in ('Mn', 'Mc', 'Me')}
    points -= set(range(0x202A, 0x202F)) | set(range(0x2066, 0x206A))
    return points, 'the UCD %s' % ucd_version()


def rtl():
    path = UCD + '/extracted/DerivedBidiClass.txt'
    wanted = {'R', 'AL', 'AN'}
    points = property_points(path, wanted)
    # Unassigned code points take the class of their block's @missing line.
    listed = property_points(path)
    defaults = {}
    with open(path) as f:
        for line in f:
            if line.startswith('# @missing:'):
                field, value = (part.strip() for part in line[len('# @missing:'):].split(';'))
                first, _, last = field.partition('..')
                for cp in range(int(first, 16), int(last, 16) + 1):
                    defaults[cp] = value
    long_names = {'Right_To_Left', 'Arabic_Letter', 'Arabic_Number'}
    points |= {cp for cp, value in defaults.items() if value in long_names and cp not in listed}
    return points, 'the UCD %s' % ucd_version()


def invisible():
    categories = general_categories()
    ignorable = property_points(UCD + '/DerivedCoreProperties.txt',
                                {'Default_Ignorable_Code_Point'})
    points = {cp for cp in ignorable if categories.get(cp) in ('Mn', 'Mc', 'Me')}
    return points, 'the UCD %s' % ucd_version()


def holding():
    points = property_points(UCD + '/LineBreak.txt', {'OP', 'QU', 'CL', 'CP', 'B2', 'EX', 'IS', 'SY'})
    return points, 'the UCD %s' % ucd_version()


TABLES = {'marks': marks, 'blank': blank, 'rtl': rtl, 'invisible': invisible, 'holding': holding}

if len(sys.argv) != 2 or sys.argv[1] not in TABLES:
    sys.exit('usage: unicode_marks.py marks|blank|rtl|invisible|holding')
points, source = TABLES[sys.argv[1]]()
print('    // generated by scripts/unicode_marks.py %s from %s' % (sys.argv[1], source))
line = '   '
for first, last in ranges_of(points):
    item = ' {0x%X, 0x%X},' % (first, last)
    if len(line) + len(item) > 98:
        print(line)
        line = '   '
    line += item
print(line)
