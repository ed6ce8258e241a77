layout test layout7k
FILE  job.hkl
CODE  job
CELL 5 6 7 90 90 90
KVEC 0.5 0 0
HKL_T 7
