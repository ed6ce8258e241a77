layout test layout4
FILE  job.hkl
CODE  job
HKL_T 4
