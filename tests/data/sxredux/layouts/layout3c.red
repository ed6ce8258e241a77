layout test layout3c
FILE  job.hkl
CODE  job
CELL 6 6 6 90 90 90
WAVE 0.5
HKL_T 3
