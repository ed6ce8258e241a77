test job
FILE  job.hkl
CODE  job
CELL 5 5 5 90 90 90
HKL_T 7
SPGR P -1
