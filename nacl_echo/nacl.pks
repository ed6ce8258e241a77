       Number of Peaks =     2
 
       Peak    x/a       y/b       z/c      Occ      Density
 
       Pk_1    0.5000    0.0000    0.0000    0.0208   52.2673
       Pk_2    0.0000    0.0000    0.0000    0.0208   23.9627
