#!/usr/bin/env python3
"""Reads a lathe listing the way a machinist at the control would judge it.

The listing goes through the control's own interpreter (`rs274 -g`), and the
moves it prints are followed through a bar of our own: a column of material
every 0.05 mm across the profile, cut by a point tool. The check then says,
line by line:

  air    a stretch of feed, across the lines of a run, that takes no material
         for longer than the limit (5 mm); a finish along layer 1 (a contour,
         a selection, a two-tool run) may also run along the surfaces runs
         before it cut, but the bar's own uncut skin is no surface it
         finishes. What a line belongs to is read from the caption the post
         writes before each run;
  feed   a single feed move that alone runs farther than the limit in air;
  near   a rapid that comes closer than the clearance to the material left
         or to the chuck (past the first millimetre off the surface a feed
         ended on, and before the last millimetre to where a feed starts);
  refused  the interpreter stops on the listing.

Runs over material a point tool cannot see as taken are left out of the air:
threading and drilling cycles, grooves, part-offs, screws, the user's own
lines (any run without a known caption) and feeds along the axis (a drill).
A second tool (an A word) takes material beside the first: a stretch is air
where neither takes any. How wide a drill's hole is the listing does not
say: rapids inside one, and in front of its mouth at the bar's end, are not
judged.

A job is a listing `job.ngc` and its setup `job.json`:
  {"face": false, "unit": 1, "stock_length": 100, "stock_top": 25,
   "clearance": 1, "home": [120, 40], "chuck": [[z, r], ...],
   "diameters": false, "centre": false, "tds": [[first_line, distance], ...]}
unit: millimetres per listing unit; stock_length along the profile and
stock_top (a radius, or a disc's thickness), home (Z, X as a radius) and
clearance in the listing's unit; chuck corners in millimetres, z along the
axis from the stock's back face, r from the axis (either half); tds: from
which listing line on a second tool stands how far along the profile;
centre: a tailstock's centre holds the bar's end, so that a cut through to
the axis leaves what stands beyond it in place (without one it falls away).

Usage: machinist_check.py [--limit MM] [--quiet] job.ngc|folder ...
Exit status 1 where any listing has a fault, 2 where none could be read.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

STEP = 0.05          # column spacing and sampling step, mm
TAKES = 0.05         # a point takes material this far inside it, mm
ON_SURFACE = 0.03    # a point this close to a cut surface finishes it, mm
NOSE = 0.1           # the tool's nose either side of its point, mm
SKIN = 0.05          # a surface this close to the bar as it came is its skin, mm
SPINDLE_BAR = 150.0  # how far the bar goes on into the spindle, mm
WORD = re.compile(r"([A-Z])\s*([-+]?(?:\d+\.?\d*|\.\d+))")


def words_of(line):
    """The words of a listing line, without its comments."""
    out, depth = [], 0
    for ch in line.upper():
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth = max(0, depth - 1)
        elif depth == 0:
            if ch == ";":
                break
            out.append(ch)
    return "".join(out)


def letters(line):
    return {m.group(1): float(m.group(2)) for m in WORD.finditer(words_of(line))}


class Bar:
    """Columns of material across the profile, every STEP: longitudinal,
    at each Z the radii [lo, hi] (a bore's wall, the surface); face turning,
    at each radius the Zs [lo, hi] (the disc's back, its face)."""

    def __init__(self, face, length, top, centre=False):
        self.face = face
        self.centre = centre
        self.first = 0.0 if face else -SPINDLE_BAR
        n = int(round((length - self.first) / STEP)) + 1
        self.lo = [0.0] * n
        self.hi = [top] * n
        self.skin = top
        self.length = length
        self.drilled = [False] * n
        self.fallen = n  # the first column that has fallen away

    def uh(self, z, r):
        return (r, z) if self.face else (z, r)

    def index(self, u):
        k = int(round((u - self.first) / STEP))
        return k if 0 <= k < len(self.lo) else -1

    def span(self, u):
        """The columns under the tool's nose at u."""
        k0 = int(round((u - NOSE - self.first) / STEP))
        k1 = int(round((u + NOSE - self.first) / STEP))
        return range(max(0, k0), min(len(self.lo) - 1, k1) + 1)

    def inside(self, z, r, margin=0.0):
        """Whether the tool's nose at (z, r) stands in material: a point
        NOSE either side of it across the profile does."""
        u, h = self.uh(z, r)
        for k in self.span(u):
            if self.lo[k] + margin < h < self.hi[k] - margin:
                return True
        return False

    def in_bore(self, z, r):
        u, h = self.uh(z, r)
        k = self.index(u)
        return k >= 0 and (h < self.lo[k] - 1e-9 or (self.drilled[k] and not self.face))

    def in_drilled(self, z, r, mouth=0.0):
        """Inside a drilled hole, or (longitudinal) in front of its mouth at
        the bar's end, within `mouth` of it, at a height the hole may take."""
        u, h = self.uh(z, r)
        k = self.index(u)
        if k < 0 and not self.face and self.length < u <= self.length + mouth:
            k = self.index(self.length)
        return k >= 0 and self.drilled[k] and h < self.hi[k] - TAKES

    def on_cut_surface(self, z, r):
        """On a surface some run has cut (not the bar's skin, not its back)."""
        u, h = self.uh(z, r)
        k = self.index(u)
        if k < 0:
            return False
        for j in (k - 1, k, k + 1):
            if 0 <= j < len(self.lo):
                hi, lo = self.hi[j], self.lo[j]
                if hi < self.skin - SKIN and abs(h - hi) <= ON_SURFACE:
                    return True
                if lo > 1e-9 and abs(h - lo) <= ON_SURFACE:
                    return True
        return False

    def beside_a_face(self, z, r):
        """Whether (z, r) runs along a face some run has cut across the
        profile: material stands at its height just beside it (not the
        stock's own end)."""
        u, h = self.uh(z, r)
        reach = NOSE + 2 * STEP
        k0 = max(0, int(round((u - reach - self.first) / STEP)))
        k1 = min(len(self.lo) - 1, int(round((u + reach - self.first) / STEP)))
        end = int(round((self.length - self.first) / STEP)) - 1
        for k in range(k0, k1 + 1):
            if k < end and self.lo[k] + TAKES < h < self.hi[k] - TAKES:
                return True
        return False

    def cut(self, z, r, from_bore, parts=True):
        """The nose at (z, r) takes the material about it; `parts`: a move
        across the profile, which parts off what stands beyond a column it
        leaves empty (a drill along the axis makes a hole)."""
        u, h = self.uh(z, r)
        if not self.face and not from_bore and abs(h) <= NOSE:
            # On the axis the nose takes all there is about it.
            for k in self.span(u):
                if not self.drilled[k] and self.lo[k] <= 0:
                    self.hi[k] = min(self.hi[k], 0.0)
            if parts:
                self.fall_beyond(u)
            return
        for k in self.span(u):
            if not (self.lo[k] < h < self.hi[k]):
                continue
            if from_bore or (self.drilled[k] and not self.face):
                self.lo[k] = h
            else:
                self.hi[k] = h
        if parts:
            self.fall_beyond(u)

    def fall_beyond(self, u):
        """Longitudinal, no centre holding the bar's end: where the nose has
        left a column under it with no material, what stands beyond it,
        away from the spindle, is cut off and falls away."""
        if self.face or self.centre:
            return
        for k in self.span(u):
            if (k + 1 < self.fallen and not self.drilled[k] and self.hi[k] <= self.lo[k] + 1e-9
                    and self.first + k * STEP >= 0):
                for j in range(k + 1, self.fallen):
                    self.hi[j] = self.lo[j]
                self.fallen = k + 1
                return

    def drill(self, z0, z1, radius):
        """A drill along the axis: longitudinal, the columns it passes get a
        bore of its radius; face turning, the columns within its radius go
        down to its point."""
        if self.face:
            for k in range(len(self.lo)):
                u = self.first + k * STEP
                if u <= radius:
                    self.hi[k] = min(self.hi[k], min(z0, z1))
                    self.drilled[k] = True
        else:
            a, b = sorted((z0, z1))
            for k in range(max(0, self.index(a)), len(self.lo)):
                u = self.first + k * STEP
                if u > b + 1e-9:
                    break
                if u >= a - 1e-9:
                    self.lo[k] = max(self.lo[k], radius)
                    self.drilled[k] = True

    def distance(self, z, r, reach):
        """How far (z, r) is from the material, looked for within `reach`."""
        u, h = self.uh(z, r)
        best = math.inf
        k0 = max(0, int(math.ceil((u - reach - self.first) / STEP)))
        k1 = min(len(self.lo) - 1, int(math.floor((u + reach - self.first) / STEP)))
        for k in range(k0, k1 + 1):
            lo, hi = self.lo[k], self.hi[k]
            if hi <= lo + 1e-9:
                continue
            du = abs(self.first + k * STEP - u)
            dh = 0.0 if lo <= h <= hi else min(abs(h - lo), abs(h - hi))
            best = min(best, math.hypot(du, dh))
        return best


def point_to_segment(p, a, b):
    dz, dr = b[0] - a[0], b[1] - a[1]
    ll = dz * dz + dr * dr
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dz + (p[1] - a[1]) * dr) / ll))
    return math.hypot(p[0] - a[0] - t * dz, p[1] - a[1] - t * dr)


def inside_polygon(p, poly):
    z, r = p
    inside = False
    for i in range(len(poly)):
        (z1, r1), (z2, r2) = poly[i], poly[(i + 1) % len(poly)]
        if (r1 > r) != (r2 > r) and z < z1 + (r - r1) * (z2 - z1) / (r2 - r1):
            inside = not inside
    return inside


def chuck_distance(p, poly):
    if len(poly) < 3:
        return math.inf
    # The outline is given with both halves; the tool works on the upper.
    if inside_polygon(p, poly):
        return 0.0
    return min(point_to_segment(p, poly[i], poly[(i + 1) % len(poly)]) for i in range(len(poly)))


def numbered(line, k):
    """The line as the interpreter is given it: numbered k, its place in the
    listing, whatever sequence number it carries (none, or one used
    twice), so that every move the interpreter prints, a cycle's own among
    them, is told from its own line."""
    text = line.strip()
    if not text or text.startswith("%") or text[0] in "Oo":
        return line
    slash = text.startswith("/")
    if slash:
        text = text[1:].lstrip()
    m = re.match(r"[Nn]\s*\d+\s*", text)
    if m:
        text = text[m.end():]
    return ("/" if slash else "") + "N%d %s" % (k, text)


def run_interpreter(lines, home, diameters_assumed):
    """The interpreter's moves: (the listing line's place, counted from 1,
    kind, end (z, r), centre, turn, a)."""
    program = []
    placed = False
    diameters = diameters_assumed
    tools = set()
    for n, line in enumerate(lines):
        # A control that reads X as a diameter without being told: the
        # interpreter is told, after the tape's opening % where there is one.
        if diameters_assumed and n == (1 if lines and lines[0].strip() == "%" else 0):
            program.append("G7")
        w = words_of(line)
        tools.update(int(t) for t in re.findall(r"T\s*(\d+)", w))
        if not placed and re.search(r"[XZ]\s*[-+.\d]", w):
            program.append("G00 X%.6f Z%.6f" % (2 * home[1] if diameters else home[1], home[0]))
            placed = True
        if re.search(r"G0?7(?!\d)", w):
            diameters = True
        if re.search(r"G0?8(?!\d)", w):
            diameters = False
        program.append(numbered(line, n + 1))
    folder = tempfile.mkdtemp(prefix="machinist-")
    try:
        name = os.path.join(folder, "job.ngc")
        with open(name, "w") as f:
            f.write("\n".join(program) + "\n")
        # The control's tool table holds every tool the listing calls for:
        # which tools the shop has set up is no fault of the listing.
        table = os.path.join(folder, "tool.tbl")
        with open(table, "w") as f:
            f.write("".join("T%d P%d ;\n" % (t, t) for t in sorted(tools)))
        env = dict(os.environ, HOME=folder)
        p = subprocess.run(["rs274", "-t", table, "-g", name], cwd=folder, env=env, capture_output=True, text=True,
                           timeout=120)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    moves, errors, ended = [], [], False
    for out in (p.stdout + p.stderr).splitlines():
        m = re.match(r"\s*\d+\s+N(\d+|\.+)\s*(\w+)\((.*)\)\s*$", out)
        if not m:
            if out.strip() and out.strip() != "executing":
                errors.append(out.strip())
            continue
        n, call, args = m.groups()
        if call == "PROGRAM_END":
            ended = True
        if call not in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED", "ARC_FEED"):
            continue
        a = [float(x) for x in args.split(",")]
        number = None if n.startswith(".") else int(n)
        if call == "ARC_FEED":
            moves.append((number, "arc", (a[0], a[1]), (a[2], a[3]), int(a[4]), a[6] if len(a) > 6 else 0.0))
        else:
            moves.append((number, "rapid" if call == "STRAIGHT_TRAVERSE" else "feed", (a[2], a[0]), None, 0,
                          a[3] if len(a) > 3 else 0.0))
    return moves[1:] if placed else moves, errors, ended


def sample(start, move, step):
    """Points along a move from `start`, about `step` apart, start first."""
    _, kind, end, centre, turn, _ = move
    if kind != "arc":
        d = math.hypot(end[0] - start[0], end[1] - start[1])
        n = max(1, int(math.ceil(d / step)))
        return [(start[0] + (end[0] - start[0]) * i / n, start[1] + (end[1] - start[1]) * i / n) for i in range(n + 1)]
    cz, cr = centre
    rad = math.hypot(start[0] - cz, start[1] - cr)
    a0 = math.atan2(start[1] - cr, start[0] - cz)
    a1 = math.atan2(end[1] - cr, end[0] - cz)
    if turn > 0 and a1 <= a0:
        a1 += 2 * math.pi
    if turn < 0 and a1 >= a0:
        a1 -= 2 * math.pi
    n = max(8, int(math.ceil(abs(a1 - a0) * rad / step)))
    pts = [(cz + rad * math.cos(a0 + (a1 - a0) * i / n), cr + rad * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n)]
    return pts + [end]


class Finding:
    def __init__(self, what, line, text, amount):
        self.what, self.line, self.text, self.amount = what, line, text, amount


def check(ngc_lines, setup, limit=5.0):
    unit = float(setup.get("unit", 1))
    face = bool(setup.get("face", False))
    length = float(setup["stock_length"]) * unit
    top = float(setup["stock_top"]) * unit
    clearance = float(setup.get("clearance", 1)) * unit
    home = [float(v) for v in setup["home"]]
    # The chuck's outline, both halves, as one polygon.
    chuck = [(float(z), float(r)) for z, r in setup.get("chuck", [])]
    tds = sorted((int(a), float(b) * unit) for a, b in setup.get("tds", []))

    # The moves are told by their line's place in the listing; a finding
    # names the line by its own sequence number where it has one.
    by_number = {i + 1: i for i in range(len(ngc_lines))}

    def told(number):
        i = by_number.get(number)
        if i is None:
            return None
        m = re.match(r"\s*/?\s*N\s*(\d+)", words_of(ngc_lines[i]))
        return "N" + m.group(1) if m else "line %d" % number

    moves, errors, ended = run_interpreter(ngc_lines, home, bool(setup.get("diameters", False)))
    findings = []
    if errors or not ended:
        findings.append(Finding("refused", None, "; ".join(errors[:3]) or "no program end", 0))
        return findings, {}

    bar = Bar(face, length, top, bool(setup.get("centre", False)))
    cur = (home[0] * unit, home[1] * unit)
    a_cur = None
    stretch = {"x": 0.0, "a": 0.0}
    stretch_from = {"x": None, "a": None}
    stats = {"air": 0.0, "cut": 0.0, "longest": 0.0, "longest_at": None}
    last_feed_end = None
    last_feed_line = None
    pending_rapids = []

    def line_text(number):
        i = by_number.get(number)
        return ngc_lines[i].strip() if i is not None else "line %s" % number

    def td_at(number):
        i = by_number.get(number, -1)
        d = 0.0
        for first, dist in tds:
            if i >= first:
                d = dist
        return d

    def judge_rapids(next_feed_start):
        # A way's rapids: away from the first millimetre after the surface
        # the last feed ended on, and before the last millimetre to where
        # the next feed starts, each point keeps the clearance.
        worst = None
        for (number, pts) in pending_rapids:
            for p in pts:
                # Back out along the line the last feed came in on (out of
                # a groove it plunged, a drill's hole): the way it came.
                if last_feed_line and point_to_segment(p, *last_feed_line) <= 0.01:
                    continue
                if last_feed_end and math.hypot(p[0] - last_feed_end[0], p[1] - last_feed_end[1]) <= 1.0:
                    continue
                if next_feed_start and math.hypot(p[0] - next_feed_start[0], p[1] - next_feed_start[1]) <= 1.0:
                    continue
                # How wide a drill's hole is the listing does not say: a
                # rapid inside one, or on its way in or out of the mouth,
                # is not judged.
                if bar.in_drilled(p[0], p[1], clearance + 0.5):
                    continue
                d = bar.distance(p[0], p[1], clearance + 0.5)
                what = "material"
                dc = chuck_distance(p, chuck) if chuck else math.inf
                if dc < d:
                    d, what = dc, "chuck"
                if d < clearance - 0.03 and (worst is None or d < worst[0]):
                    worst = (d, number, what)
        if worst:
            findings.append(Finding("near", told(worst[1]), "rapid %.3f mm from the %s (clearance %.3f): %s"
                                    % (worst[0], worst[2], clearance, line_text(worst[1])), worst[0]))

    # What kind of run each line belongs to, from the caption the post
    # writes before it: a roughing or facing pass (and a contour along a
    # roughing outline) takes material or is in the air; a finish along the
    # part may also run along the surfaces the runs before it cut; a cycle,
    # a groove, a part-off, a screw and the user's own lines take what a
    # point tool cannot see, and are not measured.
    kind_of_line = []
    kind = "own"
    for l in ngc_lines:
        c = l.upper()
        if "(ROUGHING PASS" in c or "(FACING PASS" in c:
            kind = "rough"
        elif "(CONTOUR OF LAYER 1" in c or re.search(r"\(TOOL [XA] ON LAYER", c) or re.search(r"\(LAYER 1 FROM", c):
            kind = "finish"
        elif "(CONTOUR OF LAYER" in c or re.search(r"\(LAYER \d+ FROM", c):
            kind = "rough"
        elif re.search(r"\((DRILL|THREAD|GROOVE|PART OFF|SCREW|3-D)", c):
            kind = "own"
        kind_of_line.append(kind)

    def run_kind(number):
        i = by_number.get(number)
        return kind_of_line[i] if i is not None else "own"

    for mv in moves:
        number, kind, end, centre, turn, a_word = mv
        end = (end[0] * unit, end[1] * unit)
        if centre:
            centre = (centre[0] * unit, centre[1] * unit)
        mv = (number, kind, end, centre, turn, a_word)
        text = line_text(number)
        w = words_of(text)
        cycle = bool(re.search(r"G(?:76|83|8[1-9]|7[0-5]|3[23])(?!\d)", w))
        has_a = "A" in letters(text) and kind != "rapid"
        pts = sample(cur, mv, 0.2 if kind == "rapid" else STEP)
        along_axis = abs(cur[1]) < 1e-6 and abs(end[1]) < 1e-6 if not face else abs(cur[1]) < 1e-6 and abs(end[1]) < 1e-6
        if kind == "rapid" or cycle:
            if cycle and along_axis:
                # How wide the drill was the listing does not say: the bore
                # the rapids then stand in is taken to be as wide as the
                # clearance on either side of the axis allows.
                bar.drill(cur[0], end[0], clearance + 0.5)
            # A cycle's own rapids are the control's, in and out of what it
            # cuts.
            if kind == "rapid" and not cycle:
                if any(bar.inside(p[0], p[1], TAKES) and not bar.in_drilled(p[0], p[1]) for p in pts[1:-1]):
                    findings.append(Finding("near", told(number), "rapid through material: " + text, 0))
                pending_rapids.append((number, pts))
            for p in pts[1:]:
                bar.cut(p[0], p[1], bar.in_bore(cur[0], cur[1]), not along_axis)
            stretch = {"x": 0.0, "a": 0.0}
            stretch_from["x"] = None
            cur = end
            a_cur = a_word * unit
            continue
        # A feed: the rapids before it are a way, judged now that its end
        # is known.
        judge_rapids(cur)
        pending_rapids = []
        from_bore = bar.in_bore(cur[0], cur[1])
        drill = along_axis
        single = 0.0
        # The second tool, where the line moves it.
        a_pts = None
        if has_a and a_cur is not None:
            td = td_at(number)
            a0, a1 = a_cur, a_word * unit
            n = len(pts) - 1
            a_pts = []
            for i, p in enumerate(pts):
                aw = a0 + (a1 - a0) * (i / n if n else 1)
                a_pts.append((aw, p[1] + td) if face else (p[0] + td, aw / 2))
        a_from_bore = a_pts is not None and bar.in_bore(*a_pts[0])
        rk = run_kind(number)
        finish = rk == "finish"

        def works_at(p):
            return bar.inside(p[0], p[1], TAKES) or (
                finish and (bar.on_cut_surface(p[0], p[1]) or bar.beside_a_face(p[0], p[1])))

        takes_flags = [works_at(p) for p in pts]
        a_flags = [works_at(p) for p in a_pts] if a_pts else None
        for i in range(1, len(pts)):
            d = math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1])
            works = takes_flags[i] or (a_flags[i] if a_flags else False) or drill or rk == "own"
            if works:
                stats["cut"] += d
                stretch = {"x": 0.0, "a": 0.0}
                stretch_from["x"] = None
                single = 0.0
            else:
                if stretch_from["x"] is None:
                    stretch_from["x"] = number
                stretch["x"] += d
                single += d
                stats["air"] += d
                if stretch["x"] > stats["longest"]:
                    stats["longest"] = stretch["x"]
                    stats["longest_at"] = told(number)
            bar.cut(pts[i][0], pts[i][1], from_bore, not drill)
            if a_pts:
                bar.cut(a_pts[i][0], a_pts[i][1], a_from_bore)
        if single > limit:
            findings.append(Finding("feed", told(number), "one feed %.1f mm through air: %s" % (single, text), single))
        if stretch["x"] > limit:
            findings.append(Finding("air", told(number), "%.1f mm of feed through air from %s: %s"
                                    % (stretch["x"], told(stretch_from["x"]), text), stretch["x"]))
        last_feed_line = (cur, end) if kind == "feed" else None
        cur = end
        a_cur = a_word * unit
        last_feed_end = end
    judge_rapids(None)
    # An air stretch is told once, where it is longest: at its last line.
    kept, seen = [], {}
    for f in findings:
        if f.what == "air":
            key = f.text.split(" from ")[1].split(":")[0]
            if key in seen and seen[key].amount <= f.amount:
                kept.remove(seen[key])
            elif key in seen:
                continue
            seen[key] = f
        kept.append(f)
    return kept, stats


class SetupError(Exception):
    pass


def load_setup(name):
    """A job's setup, read strictly: every value a plain number where a
    number is asked, none missing, none given twice."""

    def unique(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise SetupError("%s: %r is given twice" % (name, key))
            seen[key] = value
        return seen

    try:
        with open(name) as f:
            data = json.load(f, object_pairs_hook=unique)
    except (OSError, ValueError) as e:
        raise SetupError("%s: %s" % (name, e))
    if not isinstance(data, dict):
        raise SetupError("%s: not an object" % name)

    def number(v, what):
        if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
            raise SetupError("%s: %s is not a plain number: %r" % (name, what, v))
        return float(v)

    def points(key, required):
        v = data.get(key, [] if not required else None)
        if not isinstance(v, list):
            raise SetupError("%s: %s is not a list of points" % (name, key))
        for i, p in enumerate(v):
            if not isinstance(p, list) or len(p) != 2:
                raise SetupError("%s: %s[%d] is not a pair" % (name, key, i))
            number(p[0], "%s[%d]" % (key, i))
            number(p[1], "%s[%d]" % (key, i))
        return v

    for key in ("stock_length", "stock_top", "home"):
        if key not in data:
            raise SetupError("%s: no %s" % (name, key))
    for key in ("unit", "stock_length", "stock_top", "clearance"):
        if key in data:
            number(data[key], key)
    if not isinstance(data["home"], list) or len(data["home"]) != 2:
        raise SetupError("%s: home is not a pair" % name)
    for i, v in enumerate(data["home"]):
        number(v, "home[%d]" % i)
    for key in ("face", "diameters", "centre"):
        if key in data and not isinstance(data[key], bool):
            raise SetupError("%s: %s is not true or false" % (name, key))
    points("chuck", False)
    points("tds", False)
    if data.get("unit", 1) <= 0:
        raise SetupError("%s: unit is not above 0" % name)
    return data


def jobs(paths):
    for p in paths:
        if os.path.isdir(p):
            for name in sorted(os.listdir(p)):
                if name.endswith(".ngc") and os.path.exists(os.path.join(p, name[:-4] + ".json")):
                    yield os.path.join(p, name)
        else:
            yield p


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--limit", type=float, default=5.0, help="longest stretch of feed through air, mm")
    ap.add_argument("--quiet", action="store_true", help="print the faults alone")
    args = ap.parse_args()
    if not shutil.which("rs274"):
        print("no rs274 on the PATH", file=sys.stderr)
        return 2
    faults = read = 0
    for ngc in jobs(args.paths):
        try:
            setup = load_setup(ngc[:-4] + ".json")
        except SetupError as e:
            print(e, file=sys.stderr)
            return 2
        if not float(setup.get("stock_top", 0)) > 0:
            continue
        with open(ngc, errors="replace") as f:
            lines = f.read().splitlines()
        found, stats = check(lines, setup, args.limit)
        read += 1
        name = os.path.basename(ngc)
        if not args.quiet:
            print("%s: cut %.0f mm, air %.0f mm, longest %.1f mm at %s" % (
                name, stats.get("cut", 0), stats.get("air", 0), stats.get("longest", 0), stats.get("longest_at")))
        for fd in found:
            faults += 1
            print("%s\t%s\t%s\t%s" % (name, fd.what, fd.line, fd.text))
    print("%d listings read, %d faults" % (read, faults))
    if not read:
        return 2
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
