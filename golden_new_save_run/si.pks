       Number of Peaks =     1
 
       Peak    x/a       y/b       z/c      Occ      Density
 
       Pk_1    0.6250    0.6250    0.1250    0.0417   56.6824
