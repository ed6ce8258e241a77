SXD job
FILE  sxd.hkl
CODE  sxd
CELL 5 6 7 90 90 90
SPGR P -1
HKL_T 7
