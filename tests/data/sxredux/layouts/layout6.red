layout test layout6
FILE  job.hkl
CODE  job
HKL_T 6
