Domain-averaged satellites
FILE  sat.hkl
CODE  domains
SPGR P 4/m
KVEC 0.3 0.1 0.0
HKL_T 5
WAVE 1.2
DOMAI
