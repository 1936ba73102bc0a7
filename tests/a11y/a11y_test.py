#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the main window the way a screen reader does: starts the real
program with GTK's accessibility modules on a private session bus, finds it
over AT-SPI and checks the names, descriptions, ids and a field's text.

    a11y_test.py PATH-TO-velkor

Exit 0 on success, 1 on a failed check, 77 (skipped) without an X display
or without pyatspi.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "VELKOR_A11Y_INNER"

# Accessible id -> (name, description or None when not checked).
EXPECTED = {
    "fminFloatSpinEdit": ("fmin / MHz, gewünschter Frequenzbereich", "minimale gewünschte Frequenz"),
    "fmaxFloatSpinEdit": ("fmax / MHz, gewünschter Frequenzbereich", "maximale gewünschte Frequenz"),
    "LFloatSpinEdit": ("L / µH, Induktivität der Spule", "Induktivität der Schwingkreisspule"),
    "vorhandenerDrehkoMinFloatSpinEdit": ("min. / pF, vorhandener Drehkondensator", None),
    "Cr_RFloatSpinEdit": ("Cr / pF, 1. Variante, gewählter Wert", "hier ggf. Normwert(e) für Cr eintragen"),
    "Cp_PFloatSpinEdit": ("Cp / pF, 2. Variante, gewählter Wert", "hier ggf. Normwert(e) für Cp eintragen"),
    "Cr_RJLabeledFloatEdit": ("Cr / pF, 1. Variante, Ergebnis", None),
    "Cp_PJLabeledFloatEdit": ("Cp / pF, 2. Variante, Ergebnis", None),
    "errechneteKapazitaetMinJLabeledFloatEdit": (
        "Cmin / pF, benötigte Kapazität, Ergebnis", "errechnete minimale Kapazität des Schwingkreises"),
    "BerechneteFrequenzMinPJLabeledFloatEdit": ("fmin / MHz, 2. Variante, berechneter Bereich", None),
    "BerechneteFrequenzMaxRJLabeledFloatEdit": ("fmax / MHz, 1. Variante, berechneter Bereich", None),
    "AllesBerechnen": ("Berechnen", "Berechnung aller Parameter"),
    "CrCpBerechnen": ("Mit geänderten Cr und Cp rechnen", "Der Drehko und L sind in die Berechnung einbezogen"),
    "Image10": ("Schaltbild 1. Variante",
                "1. Variante: Cr in Reihe zum Drehko, Cp parallel. Drehko mit kapazitätslinearem Plattenschnitt"),
    "Image6": ("Schaltbild Schwingkreis", "Schwingkreis aus Spule und Kondensator"),
    "f_Chart": ("Abstimmkurven beider Varianten", None),
}

# Every field and button must be named; the names of all nineteen fields differ.
MUST_BE_NAMED = [
    "fminFloatSpinEdit", "fmaxFloatSpinEdit", "LFloatSpinEdit", "vorhandenerDrehkoMaxFloatSpinEdit",
    "vorhandenerDrehkoMinFloatSpinEdit", "Cr_RFloatSpinEdit", "Cp_RFloatSpinEdit", "Cr_PFloatSpinEdit",
    "Cp_PFloatSpinEdit", "errechneteKapazitaetMaxJLabeledFloatEdit", "errechneteKapazitaetMinJLabeledFloatEdit",
    "Cr_RJLabeledFloatEdit", "Cp_SJLabeledFloatEdit", "Cr_PJLabeledFloatEdit", "Cp_PJLabeledFloatEdit",
    "BerechneteFrequenzMinRJLabeledFloatEdit", "BerechneteFrequenzMaxRJLabeledFloatEdit",
    "BerechneteFrequenzMinPJLabeledFloatEdit", "BerechneteFrequenzMaxPJLabeledFloatEdit",
    "AllesBerechnen", "CrCpBerechnen",
]
PICTURES = ["Image7", "Image6", "Image10", "Image9", "Image1", "Image2"]

# The stored start values: the one copy all tests share.
DEFAULT_CFG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "default.cfg")


def settings_record():
    with open(DEFAULT_CFG, "rb") as f:
        return f.read()


def outer(program):
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: skipped")
        return SKIP
    try:
        subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        print("pyatspi not importable: skipped")
        return SKIP
    if not shutil.which("dbus-run-session"):
        print("dbus-run-session missing: skipped")
        return SKIP
    env = dict(os.environ)
    env[INNER] = "1"
    # A private session bus: the bridge never autolaunches daemons that
    # would outlive the test, and the registry there knows only our program.
    return subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__), program],
                          env=env, timeout=90).returncode


class Checks:
    def __init__(self):
        self.failures = 0

    def equal(self, what, got, want):
        if got != want:
            self.failures += 1
            print(f"FAIL {what}: got {got!r}, want {want!r}")


def walk(acc, found, depth=0):
    if acc is None or depth > 40:
        return
    try:
        ident = acc.get_accessible_id()
    except Exception:
        ident = ""
    if ident:
        found.setdefault(ident, acc)
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), found, depth + 1)


def find_application(pyatspi, pid, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def find_controls(app, deadline):
    # The window's children appear once it is shown: wait for the last one built.
    while time.time() < deadline:
        found = {}
        walk(app, found)
        if "f_Chart" in found and "AllesBerechnen" in found:
            return found
        time.sleep(0.2)
    return {}


def inner(program):
    import pyatspi

    workdir = tempfile.mkdtemp(prefix="velkor-a11y-")
    with open(os.path.join(workdir, "Velkor.cfg"), "wb") as f:
        f.write(settings_record())
    env = dict(os.environ)
    env["GTK_MODULES"] = "gail:atk-bridge"
    env.pop("NO_AT_BRIDGE", None)
    env.pop(INNER, None)
    proc = subprocess.Popen([program], cwd=workdir, env=env)
    checks = Checks()
    try:
        deadline = time.time() + 30
        app = find_application(pyatspi, proc.pid, deadline)
        if app is None:
            print("FAIL the program does not appear over AT-SPI")
            return 1
        controls = find_controls(app, deadline)

        for ident, (name, description) in EXPECTED.items():
            acc = controls.get(ident)
            if acc is None:
                checks.equal(f"{ident} present", None, "an accessible")
                continue
            checks.equal(f"{ident} name", acc.name, name)
            if description is not None:
                checks.equal(f"{ident} description", acc.description, description)

        names = {}
        for ident in MUST_BE_NAMED + PICTURES:
            acc = controls.get(ident)
            if acc is None:
                checks.equal(f"{ident} present", None, "an accessible")
                continue
            names[ident] = acc.name
            if not acc.name:
                checks.equal(f"{ident} has a name", acc.name, "a name")
        for ident in PICTURES:
            acc = controls.get(ident)
            if acc is not None and not acc.description:
                checks.equal(f"{ident} has a description", acc.description, "a description")
        fields = [names.get(i) for i in MUST_BE_NAMED]
        checks.equal("distinct field names", len(set(fields)), len(fields))

        # The text a reader speaks is the field's own shown text.
        for ident, want in [("fminFloatSpinEdit", "13.95"), ("fmaxFloatSpinEdit", "14.40"),
                            ("LFloatSpinEdit", "1.00"), ("Cr_RJLabeledFloatEdit", "0.0")]:
            acc = controls.get(ident)
            if acc is not None:
                text = acc.queryText()
                checks.equal(f"{ident} text", text.getText(0, text.characterCount), want)

        # Quit the way a user would: "Programm" > "beenden", which saves nothing.
        quit_item = controls.get("MenuItem3")
        if quit_item is not None:
            try:
                quit_item.queryAction().doAction(0)
            except Exception as e:
                print(f"menu action failed ({e}); terminating")
        try:
            code = proc.wait(timeout=10)
            checks.equal("exit code after Programm > beenden", code, 0)
        except subprocess.TimeoutExpired:
            checks.equal("program ended by Programm > beenden", "still running", "ended")
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"{len(EXPECTED)} named controls read, {checks.failures} failures")
    return 1 if checks.failures else 0


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if os.environ.get(INNER):
        return inner(program)
    return outer(program)


if __name__ == "__main__":
    sys.exit(main())
