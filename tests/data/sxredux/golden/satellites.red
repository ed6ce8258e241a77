Satellites of k = (0.3 0.1 0) in P 4/m
FILE  sat.hkl
CODE  satellites
SPGR P 4/m
KVEC 0.3 0.1 0.0
HKL_T 5
WAVE 1.2
