#!/usr/bin/env python3
"""The caller check over small trees: what counts as a call, whose calls count, what the list must say."""

import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'callercheck')
UNBUILT = 'source/common/ai/gameservices/unbuilt.txt'
UNCALLED = 'source/common/uncalled.txt'


def run(files, uncalled='', unbuilt='game audio\n'):
    """(exit status, the functions reported uncalled and unlisted, output) of the check over the files."""
    with tempfile.TemporaryDirectory() as root:
        files = dict(files)
        files[UNBUILT] = '# not built\n' + unbuilt
        files[UNCALLED] = uncalled
        build = os.path.join(root, 'build')
        os.makedirs(build)
        units = []
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(textwrap.dedent(text))
            if path.endswith('.cpp'):
                units.append({'directory': build, 'file': full,
                              'command': f'/usr/bin/c++ -I{root} -std=c++20 -o {path}.o -c {full}'})
        with open(os.path.join(build, 'compile_commands.json'), 'w', encoding='utf-8') as f:
            json.dump(units, f)
        r = subprocess.run([sys.executable, CHECK, '--root', root, build, '--jobs', '2'], capture_output=True,
                           text=True, timeout=120)
        flagged = set(re.findall(r'^\S+:\d+: (\S+): no production code calls it', r.stdout, re.M))
        return r.returncode, flagged, r.stdout + r.stderr


class CallerCheckTest(unittest.TestCase):
    def test_what_counts_as_called(self):
        header = '''
            #pragma once
            struct cBase {
                virtual ~cBase() = default;
                virtual void Step() {}
                virtual void Idle() {}
            };
            struct cDerived : cBase {
                void Step() override;
                void Idle() override;
            };
            template <typename T> struct tBox {
                int Count() const { return 1; }
                int Spare() const { return 2; }
                T* begin() { return nullptr; }
                T* end() { return nullptr; }
            };
            template <typename T> int CountOf(const T& t) { return t.Count(); }
            '''
        source = '''
            #include "source/game/thing.h"
            void cDerived::Step() {}
            void cDerived::Idle() {}
            static void Callback() {}
            static void Unused() {}
            static void OnlyTests() {}
            static int Recurse(int n) { return n > 0 ? Recurse(n - 1) : 0; }
            using tFn = void (*)();
            static const tFn TABLE[] = {Callback};
            struct cThing {
                cThing() {}
                ~cThing() {}
                bool operator==(const cThing&) const { return true; }
                void Lonely() {}
                // Named together on the list: one of them called is enough.
                int& At(int) { static int v; return v; }
                const int& At(int) const { static int v; return v; }
            };
            void Run(cBase* base, tBox<int>& box) {
                base->Step();
                TABLE[0]();
                CountOf(box);
                for (int& i : box) (void)i;
                cThing a, b;
                (void)(a == b);
                (void)a.At(0);
            }
            int main() { return 0; }
            '''
        test = '''
            #include "source/game/thing.h"
            void OnlyTests();
            void Check(tBox<int>& box) { OnlyTests(); (void)box.Spare(); Run(nullptr, box); }
            '''
        files = {'source/game/thing.h': header, 'source/game/thing.cpp': source,
                 'source/game/tests/thing_test.cpp': test}
        # Alone, and among enough units for the shared headers to be precompiled and read once.
        more = {f'source/game/other{n}.cpp': '#include "source/game/thing.h"\n' for n in range(8)}
        for extra in ({}, more):
            rc, flagged, out = run({**files, **extra})
            with self.subTest(units=len(extra) + 1):
                self.assertEqual(rc, 1, out)
                # A call through the base reaches the override; an uncalled base operation leaves both
                # uncalled. Its own recursion does not call a function; a test's call does not count either.
                self.assertEqual(flagged, {'cBase::Idle', 'cDerived::Idle', 'Unused', 'OnlyTests', 'Recurse',
                                           'tBox::Spare', 'cThing::Lonely', 'Run'}, out)

    def test_the_list_only_shrinks(self):
        source = '''
            void Used() {}
            void Listed() {}
            int main() { Used(); return 0; }
            '''
        files = {'source/game/thing.cpp': source}
        # (list, whether the check passes, a text of the output when it fails)
        cases = [
            ('source/game/thing.cpp:Listed  query tests\n', True, None),
            ('source/game/thing.cpp:Listed  until game audio\n', True, None),
            ('source/game/thing.cpp:Listed  no caller nothing calls it\n', True, None),
            ('', False, 'Listed: no production code calls it'),
            ('source/game/thing.cpp:Listed\n', False, 'the reason must be'),
            ('source/game/thing.cpp:Listed  because\n', False, 'the reason must be'),
            ('source/game/thing.cpp:Listed  until menus\n', False, '"menus" is not a component'),
            ('source/game/thing.cpp:Listed  query tests\nsource/game/thing.cpp:Used  query tests\n', False,
             'Used has a caller now; take it off the list'),
            ('source/game/thing.cpp:Listed  query tests\nsource/game/thing.cpp:Gone  query tests\n', False,
             'Gone is not a production function any more'),
            ('source/game/thing.cpp:Listed  query tests\nsource/game/thing.cpp:Listed  query tests\n', False,
             'listed twice'),
        ]
        for listed, passes, text in cases:
            rc, _, out = run(files, uncalled='# uncalled\n' + listed)
            with self.subTest(listed=listed):
                self.assertEqual(rc == 0, passes, out)
                if text:
                    self.assertIn(text, out)

    def test_a_unit_that_does_not_parse_is_a_fault(self):
        rc, _, out = run({'source/game/thing.cpp': 'void Broken() { undeclared(); }\nint main() { Broken(); }\n'})
        self.assertEqual(rc, 1, out)
        self.assertIn('does not parse', out)


if __name__ == '__main__':
    unittest.main()
