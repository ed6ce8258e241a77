Powder-style intensities of the plain job
FILE  plain.hkl
CODE  powder
CELL 5 6 7 90 90 90
WAVE 1.5406
SPGR P 21 21 21
HKL_T 0
POWDE
