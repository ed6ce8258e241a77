#!/usr/bin/python3
"""Exports the silicon example with the plotting program (headless, scripted) as
PostScript, HPGL and a bitmap, and renders the three with independent readers:
Ghostscript (gs) and pdftotext for the PostScript, hp2xx for the HPGL, PIL for the
bitmap.  Writes the PNGs and a short report into the output folder.

    /usr/bin/python3 tools/render_plotvue_outputs.py build/plotvue/plotvue /tmp/plot_outputs

Needs ghostscript, poppler-utils, hp2xx and python3-pil (Debian); the build and the tests
do not need this script.
"""
import os
import shutil
import subprocess
import sys

from PIL import Image


def run(argv, cwd, env=None):
    subprocess.run(argv, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.makedirs(out, exist_ok=True)
    for f in ("plotvue.set", "si_cu.xy"):
        shutil.copy(os.path.join(top, "examples", "plotvue", f), out)
    with open(os.path.join(out, "script.txt"), "w") as s:
        s.write('command 1191\ndialog 1\nfile "si_cu"\nmessage_box 1\n'
                'command 1192\ndialog 1\nfile "si_cu"\nmessage_box 1\n'
                'command 1193\nfile "si_cu"\nmessage_box 1\n')
    env = dict(os.environ, PLOTVUE=out, REALWIN_BACKEND="headless", REALWIN_SCRIPT="script.txt",
               REALWIN_TRANSCRIPT="transcript.txt")
    run([program, "si_cu.xy"], out, env)
    report = []
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r100", "-sPAPERSIZE=letter",
         "-sOutputFile=si_cu_eps.png", "si_cu.EPS"], out)
    run(["ps2pdf", "si_cu.EPS", "si_cu.pdf"], out)
    run(["pdftotext", "-enc", "UTF-8", "si_cu.pdf", "si_cu_pdf.txt"], out)
    with open(os.path.join(out, "si_cu_pdf.txt"), encoding="utf-8") as t:
        report.append("pdftotext: " + " | ".join(l.strip() for l in t if l.strip()))
    run(["hp2xx", "-q", "-m", "png", "-t", "-f", "si_cu_hgl.png", "si_cu.HGL"], out)
    image = Image.open(os.path.join(out, "si_cu.BMP"))
    image.load()
    report.append("BMP: %s %dx%d" % (image.mode, image.size[0], image.size[1]))
    image.save(os.path.join(out, "si_cu_bmp.png"))
    with open(os.path.join(out, "report.txt"), "w") as r:
        r.write("\n".join(report) + "\n")
    print("\n".join(report))


if __name__ == "__main__":
    main()
