#!/usr/bin/python3
"""Opens a table in LibreOffice Calc, sets cells, saves it, through Calc's
own scripting interface (UNO), as a macro would.

  calc_edit.py PROFILE IN OUT IN_OPTIONS OUT_OPTIONS [CELL=TEXT ...]

PROFILE is a private user folder for this run; IN_OPTIONS and OUT_OPTIONS
are Calc's CSV filter options (separator, quote, character set, first
line, column formats, language). Ends within 120 seconds in any case.
"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)


def main():
    profile, source, target, in_options, out_options = sys.argv[1:6]
    cells = [arg.split("=", 1) for arg in sys.argv[6:]]
    pipe = "calc_edit_%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
         "--headless", "--invisible", "--norestore", "--nologo",
         "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    try:
        context = uno.getComponentContext()
        resolver = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", context)
        while True:
            try:
                remote = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if time.monotonic() > deadline or office.poll() is not None:
                    raise
                time.sleep(0.2)
        desktop = remote.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", remote)
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
            props(FilterName="Text - txt - csv (StarCalc)",
                  FilterOptions=in_options, Hidden=True))
        sheet = document.Sheets.getByIndex(0)
        for cell, text in cells:
            sheet.getCellRangeByName(cell).setString(text)
        document.storeToURL(
            uno.systemPathToFileUrl(os.path.abspath(target)),
            props(FilterName="Text - txt - csv (StarCalc)",
                  FilterOptions=out_options))
        document.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the office
        office.wait(timeout=max(1, deadline - time.monotonic()))
    finally:
        if office.poll() is None:
            office.kill()
            office.wait()


if __name__ == "__main__":
    main()
