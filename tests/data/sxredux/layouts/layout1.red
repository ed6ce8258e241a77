layout test layout1
FILE  job.hkl
CODE  job
CELL 4 4 4 90 90 90
WAVE 1.0
HKL_T 1
