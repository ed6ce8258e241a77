test job
FILE  job.hkl
CODE  job
HKL_T 4
SPGR P -1
WARN 0.1
