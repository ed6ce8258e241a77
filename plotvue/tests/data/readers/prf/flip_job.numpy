# flip_job.prf: parsed by tools/plotvue_profile_numpy.py (numpy 1.24.2)
layout crystal
kind sinthl
points 12
reflections 12
phases 1
sum_yobs 12.0288
sum_ycalc 12
point 1 0.23089 1.0234 1.0000
point 2 0.33088 1.0256 1.0000
point 3 0.14364 0.9425 1.0000
point 4 0.19597 1.0510 1.0000
point 5 0.40348 0.9895 1.0000
point 6 0.21008 0.9629 1.0000
point 7 0.23971 1.0599 1.0000
point 8 0.31216 0.9573 1.0000
point 9 0.40507 0.9970 1.0000
point 10 0.28729 1.0467 1.0000
point 11 0.25449 0.9408 1.0000
point 12 0.39194 1.0322 1.0000
refl 1 0.23089 0 0 6 0 1
refl 2 0.33088 1 0 -8 0 1
refl 3 0.14364 1 0 -2 0 1
refl 4 0.19597 1 0 4 0 1
refl 5 0.40348 1 0 10 0 1
refl 6 0.21008 1 1 0 0 1
refl 7 0.23971 1 1 3 0 1
refl 8 0.31216 1 1 6 0 1
refl 9 0.40507 1 1 9 0 1
refl 10 0.28729 2 0 -4 0 1
refl 11 0.25449 2 0 2 0 1
refl 12 0.39194 2 0 8 0 1
