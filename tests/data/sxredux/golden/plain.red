Plain job: ShelX-like layout, P 21 21 21
FILE  plain.hkl
CODE  plain
CELL 5 6 7 90 90 90
WAVE 1.5406
SPGR P 21 21 21
HKL_T 0
