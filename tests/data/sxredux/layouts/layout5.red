layout test layout5
FILE  job.hkl
CODE  job
HKL_T 5
