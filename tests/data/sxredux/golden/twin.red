Twinned job: three domains, type 1
FILE  twin.hkl
CODE  twin
SPGR P 1
HKL_T 4
TWIN
  TWIN_nam Three orientations of a supercell
  TWIN_typ 1
  TWIN_mat 0.5 0 0  0 1 0  0 0 1
  TWIN_mat 1 0 0  0 0.5 0  0 0 1
  TWIN_mat 1 0 0  0 1 0  0 0 0.5
  TWIN_spg I m m m
  TWIN_end
