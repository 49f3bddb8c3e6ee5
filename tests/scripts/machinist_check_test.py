#!/usr/bin/env python3
"""The machinist's check of a listing judges hand-made listings as a
machinist would: each written here with what it does, read through the
control's interpreter, and what the check says of it compared.

Without the interpreter (`rs274`) the tests are skipped (exit 77), unless
KESTRANE_REQUIRE_INTERPRETER asks for it: then they fail."""
import os
import re
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import machinist_check as mc  # noqa: E402

# A Ø50 bar 100 long from Z0, the tool starting at Z120 X35 (a radius).
BAR = {"face": False, "unit": 1, "stock_length": 100, "stock_top": 25, "clearance": 1, "home": [120, 35],
       "chuck": []}
HEAD = ["%", "N10 G18 G21 G90 G95", "N20 G07", "N30 (ROUGHING PASS 1 ALONG LAYER 2 FROM THE RIGHT)",
        "N40 S800 M03", "N50 G00 X54 Z102", "N60 G00 X46 Z102", "N70 G01 Z70 F0.25"]
TAIL = ["N900 G00 X80", "N910 G00 Z120", "N920 M30", "%"]


def findings(lines, setup=BAR):
    found, _ = mc.check(lines, setup)
    # A line is named by its sequence number where it has one.
    return [(f.what, int(f.line[1:]) if f.line and f.line.startswith("N") else f.line, round(f.amount, 1))
            for f in found]


def unnumbered(lines):
    return [re.sub(r"^N\d+\s*", "", l) for l in lines]


class MachinistCheck(unittest.TestCase):
    def test_runs(self):
        cases = [
            # What a pass does after its level cut, and what the check says.
            ("steps off and leaves at rapid", ["N80 G01 X48 Z71", "N90 G00 X60"], []),
            ("feeds on along the bar's skin and out along the approach line",
             ["N80 G01 X50 Z70", "N90 G01 Z0", "N100 G01 X100 Z-5"],
             [("feed", 90, 70.0), ("feed", 100, 25.5), ("air", 100, 97.5)]),
            ("climbs the face it left at feed, then leaves", ["N80 G01 X54 Z70", "N90 G00 X60"], []),
            ("comes back at rapid through the bar", ["N80 G01 X48 Z71", "N90 G00 X48 Z60"],
             [("near", 90, 0.0), ("near", 90, 0.0)]),
            ("retraces its cut at rapid 0.2 mm off it", ["N80 G01 X46.4 Z70.2", "N90 G00 Z100"],
             [("near", 90, 0.2)]),
        ]
        for name, middle, expected in cases:
            with self.subTest(name):
                self.assertEqual(findings(HEAD + middle + TAIL), expected)

    def test_a_cut_through_to_the_axis(self):
        # A cut down to the axis at Z95, along it to Z97, then straight up
        # at rapid: with nothing holding the bar's end, what stood beyond
        # the cut has fallen away, and the climb passes nothing. A centre
        # holds it in place: the climb runs up through it.
        through = HEAD + ["N80 G01 X48 Z71", "N90 G00 X50", "N100 G00 Z95", "N110 G01 X0 F0.1", "N120 G01 Z97",
                          "N130 G00 X60"] + TAIL
        self.assertEqual(findings(through), [])
        self.assertEqual([f[:2] for f in findings(through, dict(BAR, centre=True))], [("near", 130)])
        # A cut that stops short of the axis parts nothing off.
        short = [l.replace("G01 X0 F0.1", "G01 X1 F0.1").replace("G01 Z97", "G01 Z95.5") for l in through]
        self.assertEqual([f[:2] for f in findings(short)], [("near", 130)])

    def test_a_finish_over_a_surface_already_cut_is_no_air(self):
        # A second finish (a spring pass) along the Ø46 the pass cut, and a
        # third one 2 mm off it.
        way_in = ["N80 G01 X48 Z71", "N90 G00 X60", "N100 (CONTOUR OF LAYER 1)", "N110 G00 Z101"]
        way_out = ["N130 G01 X48 Z71", "N140 G00 X60"]
        finish = way_in + ["N115 G00 X46", "N120 G01 Z70 F0.1"] + way_out
        self.assertEqual(findings(HEAD + finish + TAIL), [])
        deeper = way_in + ["N115 G00 X42", "N120 G01 Z70 F0.1"] + way_out
        self.assertEqual(findings(HEAD + deeper + TAIL), [])
        # 2 mm above the Ø46 the pass cut: air.
        above = way_in + ["N115 G00 X50", "N120 G01 Z70 F0.1", "N130 G00 X60"]
        self.assertEqual(findings(HEAD + above + TAIL), [("feed", 120, 31.0), ("air", 120, 31.0)])
        # Along the bar's own skin left of the step, which no run has cut:
        # air too, though the tool touches the bar all along.
        skin = way_in + ["N115 G00 X52", "N116 G00 Z69", "N117 G00 X50", "N120 G01 Z39 F0.1", "N130 G00 X60"]
        self.assertEqual(findings(HEAD + skin + TAIL), [("feed", 120, 30.0), ("air", 120, 30.0)])

    def test_an_inch_listing_is_measured_in_millimetres(self):
        inch = dict(BAR, unit=25.4, stock_length=100 / 25.4, stock_top=25 / 25.4, clearance=1 / 25.4,
                    home=[120 / 25.4, 35 / 25.4])
        lines = ["%", "N10 G18 G20 G90 G95", "N20 G07", "N30 (ROUGHING PASS 1 ALONG LAYER 2 FROM THE RIGHT)",
                 "N40 S800 M03", "N50 G00 X2.12598 Z4.01575", "N60 G00 X1.81102 Z4.01575",
                 "N70 G01 Z2.75591 F0.01", "N80 G01 X1.9685", "N90 G01 Z0"] + TAIL
        found = findings(lines, inch)
        self.assertEqual([f[:2] for f in found], [("feed", 90), ("air", 90)])
        self.assertAlmostEqual(found[1][2], 72.0, delta=0.2)

    def test_the_chuck_and_what_the_check_cannot_see(self):
        # The jaws from Z-30 to Z-5, out to r40: a rapid 0.5 mm off their corner.
        held = dict(BAR, chuck=[[-30, -40], [-30, 40], [-5, 40], [-5, -40]])
        rapid = HEAD + ["N80 G01 X48 Z71", "N90 G00 X81", "N100 G00 Z-4.5", "N110 G00 Z120"] + TAIL[2:]
        self.assertEqual([f[:2] for f in findings(rapid, held)], [("near", 100)])
        # A groove's plunge and its way out, a drill and its hole: taken as
        # they come.
        groove = ["%", "N10 G18 G21 G90 G95", "N20 G07", "N30 (GROOVE AT Z50 TO DIAMETER 30)", "N40 S500 M03",
                  "N50 G00 Z50", "N60 G00 X60", "N70 G01 X30 F0.05", "N80 G00 X60",
                  "N90 (DRILL TO Z60)", "N100 G00 Z102", "N110 G00 X0", "N120 G01 Z60 F0.1", "N130 G00 Z102"] + TAIL
        self.assertEqual(findings(groove), [])
        # A pecking drill cycle, its rapids in and out of its hole the
        # control's own, then a boring bar in the hole.
        cycle = ["%", "N10 G18 G21 G90 G95", "N20 G07", "N30 (DRILL TO Z60)", "N40 S800 M03", "N50 G00 Z102",
                 "N60 G00 X0", "N70 G17", "N80 G98 G83 X0 Z60 R102 Q3 F0.1", "N90 G80", "N100 G18",
                 "N110 (CONTOUR OF LAYER 1)", "N120 G00 X4 Z101", "N130 G01 X10 Z100 F0.1", "N140 G01 Z62",
                 "N150 G01 X4 Z63", "N160 G00 Z102"] + TAIL
        self.assertEqual(findings(cycle), [])
        # A boring bar that comes down in front of the hole's mouth and goes
        # in at r4, wider than the check can know the hole to be.
        mouth = cycle[:11] + ["N110 (LAYER 1 FROM 95 TO 80)", "N120 G00 X8 Z103", "N130 G00 Z95",
                              "N140 G01 X20 F0.1", "N150 G01 Z80", "N160 G01 X16 Z81", "N170 G00 X8",
                              "N180 G00 Z103"] + TAIL
        self.assertEqual(findings(mouth), [])
        # The same cycle into the face of a disc 30 thick and 50 across.
        disc = {"face": True, "unit": 1, "stock_length": 50, "stock_top": 30, "clearance": 1, "home": [50, 70]}
        faced = ["%", "N10 G18 G21 G90 G95", "N20 G07", "N30 (DRILL TO Z10)", "N40 S800 M03", "N50 G00 Z32",
                 "N60 G00 X0", "N70 G17", "N80 G98 G83 X0 Z10 R32 Q3 F0.1", "N90 G80", "N100 G18", "N110 G00 X140",
                 "N120 G00 Z50", "N130 M30", "%"]
        self.assertEqual(findings(faced, disc), [])

    def test_what_the_control_reads(self):
        lines = HEAD + ["N80 G02 X30 Z60 R1"] + TAIL
        self.assertEqual([f[0] for f in findings(lines)], ["refused"])
        # Any tool the listing calls for is in the control's tool table.
        changed = HEAD[:4] + ["N35 T12 M06", "N36 G43 H12"] + HEAD[4:] + ["N80 G01 X48 Z71", "N90 G00 X60"] + TAIL
        self.assertEqual(findings(changed), [])
        # A control that reads X as a diameter without a G07 reads the same
        # pass, tape marks and all, as one told so.
        skin = HEAD + ["N80 G01 X50 Z70", "N90 G01 Z0"] + TAIL
        told = findings(skin)
        self.assertEqual([f[:2] for f in told], [("feed", 90), ("air", 90)])
        untold = [l for l in skin if l != "N20 G07"]
        self.assertEqual(findings(untold, dict(BAR, diameters=True)), told)

    def test_a_listing_without_sequence_numbers(self):
        # A post that numbers no line: each move is still told from its own
        # line, by its place in the listing. The pass that feeds on along
        # the bar's skin is air there too...
        skin = HEAD + ["N80 G01 X50 Z70", "N90 G01 Z0"] + TAIL
        self.assertEqual([f[:2] for f in findings(unnumbered(skin))], [("feed", "line 10"), ("air", "line 10")])
        # ...and a threading cycle's own moves, in and out over the bar, are
        # the control's, numbered or not; the same with one number twice.
        thread = ["%", "G18 G21 G90 G95 G08", "(THREAD PITCH 1.5 TO Z50)", "G00 X21 Z105", "M03 S500",
                  "G76 P1.5 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1", "G00 X40", "G00 Z120", "M30", "%"]
        held = dict(BAR, stock_top=20)
        self.assertEqual(findings(thread, held), [])
        twice = ["N10 " + l if l[0] not in "%(" else l for l in thread]
        self.assertEqual(findings(twice, held), [])


class SetupFiles(unittest.TestCase):
    def test_a_setup_is_read_strictly(self):
        import json
        import tempfile
        good = json.dumps(BAR)
        bad = [
            ("not a plain number", good.replace('"stock_top": 25', '"stock_top": "25"'), "stock_top"),
            ("a flag as a number", good.replace('"stock_length": 100', '"stock_length": true'), "stock_length"),
            ("empty", "", "Expecting value"),
            ("given twice", good.replace('"unit": 1', '"unit": 1, "unit": 2'), "given twice"),
            ("missing", good.replace('"home": [120, 35], ', ''), "no home"),
            ("a point of one number", good.replace('"chuck": []', '"chuck": [[1]]'), "chuck[0]"),
        ]
        with tempfile.TemporaryDirectory() as d:
            name = os.path.join(d, "job.json")
            with open(name, "w") as f:
                f.write(good)
            self.assertEqual(mc.load_setup(name)["stock_top"], 25)
            for what, text, said in bad:
                with self.subTest(what):
                    with open(name, "w") as f:
                        f.write(text)
                    with self.assertRaises(mc.SetupError) as e:
                        mc.load_setup(name)
                    self.assertIn(said, str(e.exception))


if __name__ == "__main__":
    if not shutil.which("rs274"):
        required = os.environ.get("KESTRANE_REQUIRE_INTERPRETER", "")
        if required and required != "0":
            print("no G-code interpreter (rs274) on the PATH, and KESTRANE_REQUIRE_INTERPRETER requires one")
            sys.exit(1)
        print("no G-code interpreter (rs274) on the PATH: skipped")
        sys.exit(77)
    unittest.main()
