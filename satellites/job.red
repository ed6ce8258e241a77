test job
FILE  job.hkl
CODE  job
HKL_T 5
SPGR P -1
KVEC 0.5 0 0
