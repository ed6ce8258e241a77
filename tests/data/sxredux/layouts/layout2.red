layout test layout2
FILE  job.hkl
CODE  job
CELL 5 5 5 90 90 90
WAVE 0.8
HKL_T 2
