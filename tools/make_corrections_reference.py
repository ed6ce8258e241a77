#!/usr/bin/python3
"""Reference values of the absorption and extinction corrections, from scipy.

Cylinder absorption: the transmission factor A(muR, theta) of a cylinder of
radius R and linear absorption coefficient mu, in a beam perpendicular to its
axis, for the reflection at Bragg angle theta: the mean over the circular
section of exp(-mu (l_in + l_out)), l_in and l_out the paths of the incident
and the diffracted ray inside the section (International Tables Vol. C,
section 6.3.3, the cylinder case). Integrated with scipy.integrate.dblquad
over the unit disk (R = 1, mu = muR).

Extinction: Sabine's extinction factors of International Tables Vol. C,
section 6.4 (Acta Cryst. A44 (1988) 368): in Bragg geometry
E_B = (1 + x)^(-1/2); in Laue geometry the exact E_L = exp(-x) (I0(x) + I1(x)),
with the modified Bessel functions of scipy.special (i0e, i1e).

Output: tests/data/reflections/corrections.txt
  cylinder muR theta_deg A
  sabine x E_L E_B

Run: /usr/bin/python3 tools/make_corrections_reference.py  (from the top folder)
"""
import importlib.metadata as md
import math

from scipy import integrate, special

OUT = "tests/data/reflections/corrections.txt"


def cylinder(mur, theta):
    tt = 2.0 * math.radians(theta)
    ux, uy = math.cos(tt), math.sin(tt)

    def f(y, x):
        l_in = x + math.sqrt(max(0.0, 1.0 - y * y))
        pu = x * ux + y * uy
        l_out = -pu + math.sqrt(max(0.0, pu * pu - (x * x + y * y) + 1.0))
        return math.exp(-mur * (l_in + l_out))

    val, _ = integrate.dblquad(f, -1.0, 1.0, lambda x: -math.sqrt(1.0 - x * x), lambda x: math.sqrt(1.0 - x * x),
                               epsabs=1e-11, epsrel=1e-9)
    return val / math.pi


def main():
    out = ["# scipy %s via tools/make_corrections_reference.py: cylinder transmission factors (dblquad over the "
           "section) and Sabine extinction factors (E_L = exp(-x)(I0 + I1), E_B = (1 + x)^-1/2)"
           % md.version("scipy")]
    for mur in (0.05, 0.2, 0.5, 1.0, 2.0, 3.0, 5.0, 8.0):
        for theta in (5.0, 15.0, 30.0, 45.0, 60.0, 75.0, 85.0):
            out.append("cylinder %g %g %.9e" % (mur, theta, cylinder(mur, theta)))
    for x in (0.01, 0.1, 0.3, 0.6, 0.9, 0.99, 1.0, 1.5, 3.0, 10.0, 50.0):
        out.append("sabine %g %.9e %.9e" % (x, special.i0e(x) + special.i1e(x), 1.0 / math.sqrt(1.0 + x)))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
