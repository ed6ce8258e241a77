layout test layout3
FILE  job.hkl
CODE  job
HKL_T 3
