#!/usr/bin/env python3
"""The seam check over small trees: what it counts as neutral, where it finds markers, what it refuses."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'seamcheck')
LISTS = 'source/common/ai/gameservices'


def run(files, unbuilt='combat\ngame audio\n', unanswered=''):
    with tempfile.TemporaryDirectory() as root:
        files = dict(files)
        files[f'{LISTS}/unbuilt.txt'] = '# not built\n' + unbuilt
        files[f'{LISTS}/unanswered.txt'] = unanswered
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(textwrap.dedent(text))
        r = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout


class SeamCheckTest(unittest.TestCase):
    def test_neutral_bodies_and_markers(self):
        # (declaration, whether the check fails on it)
        cases = [
            ('virtual void A() {}', True),
            ('virtual bool A(int) { return false; }', True),
            ('virtual int A() { return -1; }', True),
            ('virtual float A() { return 0.5f; }', True),
            ('virtual COORD3 A() { return COORD3(0.0f, 0.0f, 0.0f); }', True),
            ('virtual tRecord A() { return {}; }', True),
            ('virtual const char* A() { return ""; }', True),
            ('virtual int A() { return mCount; }', True),
            ('virtual eKind A() { return eKind::NONE; }', True),
            ('virtual bool A(int a, int b) {\n    (void)a, (void)b;\n    return true;\n}', True),
            ('virtual bool A(int a,\n               int b)\n{\n    return false;\n}', True),
            ('virtual int A() { return GetCount(0); }', False),
            ('virtual int A(int a) { return a + 1; }', False),
            ('virtual void A() = 0;', False),
            ('void A() {}', False),
            ('virtual void A() {}  // neutral until combat', False),
            ('// neutral until game audio\nvirtual void A() {}', False),
            ('// The sound at the prop.\n// neutral until game audio\nvirtual void A() {}', False),
            ('virtual bool A(int a,\n               int b) {  // neutral until combat\n    return false;\n}', False),
            ('virtual void A() {}  // neutral until bosses', True),
            ('// neutral until combat\nvirtual void B() {}\nvirtual void A() {}', True),
        ]
        for decl, fails in cases:
            body = textwrap.indent(decl, '    ')
            header = f'#pragma once\nclass cThingServices {{\npublic:\n    virtual ~cThingServices() = default;\n{body}\n}};\n'
            rc, out = run({'source/thing.h': header})
            with self.subTest(decl=decl):
                self.assertEqual(rc != 0, fails, out)
                if fails:
                    self.assertIn('source/thing.h:', out)
                    self.assertIn('cThingServices::A', out)

    def test_answers_below_and_out_of_line(self):
        seam = '''\
            class cDoorWorld {
            public:
                virtual bool IsOpen(int) { return false; }
                virtual bool IsLocked(int);
                virtual int Count() { return 0; }
            };
            '''
        answer = '''\
            #include "source/doorworld.h"
            class cGameDoorWorld : public cDoorWorld {
            public:
                bool IsOpen(int door) override { return mDoors[door]; }
                int Count() override;
                bool mDoors[4] = {};
            };
            int cGameDoorWorld::Count() {
                return 0;
            }
            bool cDoorWorld::IsLocked(int door) {
                return door > 1;
            }
            '''
        rc, out = run({'source/doorworld.h': seam, 'source/gamedoorworld.cpp': answer})
        self.assertEqual(rc, 1, out)
        faults = [l for l in out.splitlines() if not l.startswith('seamcheck:')]
        # IsOpen is answered by the game's class, IsLocked by the interface's own body; the game's Count
        # still answers a constant.
        self.assertEqual(len(faults), 2, out)
        self.assertIn('source/doorworld.h:5: cDoorWorld::Count', out)
        self.assertIn('source/gamedoorworld.cpp:8: cGameDoorWorld::Count', out)

    def test_lists(self):
        header = '''\
            class cThingServices {
            public:
                virtual void A() {}
                virtual void B() {}  // neutral until combat
                virtual void C() {}  // neutral until cameras
                virtual int D() { return mD + 1; }  // neutral until combat
                int mD = 0;
            };
            '''
        rc, out = run({'source/thing.h': header},
                      unanswered='# still to answer\nsource/thing.h:cThingServices::A\nsource/thing.h:cThingServices::Z\n')
        self.assertEqual(rc, 1, out)
        self.assertNotIn('cThingServices::A', out.replace('source/thing.h:cThingServices::A', ''))
        self.assertIn('"cameras" is not a component', out)
        self.assertIn('cThingServices::D: answered, yet marked', out)
        self.assertIn('cThingServices::Z is not a neutral operation any more', out)
        summary = out.splitlines()[-1]
        self.assertIn('1 seams, 4 operations, 3 neutral', summary)
        self.assertIn('combat 1', summary)
        self.assertIn('unanswered 1', summary)

    def test_tests_and_unrelated_classes_are_not_seams(self):
        files = {
            'source/tests/fake.h': 'class cFakeServices {\npublic:\n    virtual int A() { return 0; }\n};\n',
            'source/widget.h': 'class cWidget {\npublic:\n    virtual void Draw() {}\n};\n',
        }
        rc, out = run(files)
        self.assertEqual(rc, 0, out)
        self.assertIn('0 seams, 0 operations, 0 neutral', out)


if __name__ == '__main__':
    unittest.main()
