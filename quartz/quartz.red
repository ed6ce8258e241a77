Alpha-quartz, Mo K-alpha, simulated from the structure (P 32 2 1)
FILE  quartz.hkl
CODE  quartz
! written by tools/make_sxredux_example.py (python3-cctbx intensities, numpy noise)
! cell, wavelength and space group of the data
CELL   4.9134  4.9134  5.4052  90.0  90.0  120.0
WAVE   0.71073
SPGR   P 32 2 1
HKL_T  0
WARN   0.25
