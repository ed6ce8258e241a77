layout test layout0
FILE  job.hkl
CODE  job
CELL 5 6 7 90 90 90
WAVE 1.5406
HKL_T 0
