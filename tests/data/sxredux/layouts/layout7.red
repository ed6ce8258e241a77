layout test layout7
FILE  job.hkl
CODE  job
CELL 5 6 7 90 90 90
HKL_T 7
