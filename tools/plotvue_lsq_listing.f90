! Reference listings of the peak fit's least-squares optimizer, from gfortran: damped
! (Levenberg-Marquardt, CURFIT) fits of y = p1 + p2 x + p3 (x^2 - 33.25) to twenty points
! x = -9.5 ... 9.5, written record by record with the listing's edit descriptors.  The
! three functions are orthogonal on these points, so the normal matrix is diagonal and its
! inverse is exact; everything else is done in 32-bit reals as the optimizer does it
! (chi-square sums in extended precision, agreement factors in double precision), with the
! scaled matrix formed as alpha(j,k) / (sqrt(alpha(j,j)) sqrt(alpha(k,k))).
!   lsq_converged.txt  three free parameters, to convergence and the final evaluation
!   lsq_box.txt        the box rule puts back a parameter that moved by more than 1 %
!   lsq_singular.txt   a parameter the model does not depend on: the not-reached block
program plotvue_lsq_listing
  implicit none
  integer, parameter :: nobs = 20, ep = 10, dp = kind(1.0d0)
  real :: x(nobs), y(nobs), w(nobs)
  integer :: i
  do i = 1, nobs
    x(i) = real(i - 1) - 9.5
    if (mod(i - 1, 2) == 1) then
      y(i) = 2.0 + 0.25 * x(i) - 0.02 * (x(i) * x(i) - 33.25) + 0.25
    else
      y(i) = 2.0 + 0.25 * x(i) - 0.02 * (x(i) * x(i) - 33.25) + (-0.25)
    end if
  end do
  w = 1.0
  call fit('lsq_converged.txt', [1.0, 1.0, 0.0], [1, 1, 1], 20, 50, .false., 0.0, .false.)
  call fit('lsq_box.txt', [3.0, 0.0, -0.02], [1, 1, 0], 3, 50, .true., 1.0, .false.)
  call fit('lsq_singular.txt', [1.0, 1.0, 0.5], [1, 1, 1], 10, 50, .true., 1.0, .true.)
contains
  ! The model and its derivatives for all three parameters.
  subroutine model(xi, p, yi, d, no_p3)
    real, intent(in) :: xi, p(3)
    real, intent(out) :: yi, d(3)
    logical, intent(in) :: no_p3
    d = [1.0, xi, xi * xi - 33.25]
    if (no_p3) d(3) = 0.0
    yi = p(1) + p(2) * xi + d(3) * p(3)
  end subroutine

  ! The model at point i with the free values a (in the order idx) and the fixed ones of p0.
  subroutine evaluate(p0, idx, npvar, a, i, yi, d, no_p3)
    real, intent(in) :: p0(3), a(3)
    integer, intent(in) :: idx(3), npvar, i
    real, intent(out) :: yi, d(3)
    logical, intent(in) :: no_p3
    real :: full(3)
    integer :: j
    full = p0
    do j = 1, npvar
      full(idx(j)) = a(j)
    end do
    call model(x(i), full, yi, d, no_p3)
  end subroutine

  real function fchisq(v, npvar)
    real, intent(in) :: v(nobs)
    integer, intent(in) :: npvar
    real(ep) :: s, d
    integer :: i
    s = 0
    do i = 1, nobs
      d = real(y(i), ep) - real(v(i), ep)
      s = s + real(w(i), ep) * d * d
    end do
    fchisq = real(s / (nobs - npvar))
  end function

  ! The agreement factors and lambda, the first lines of the final report.
  subroutine agreement(lun, v, lam, npvar)
    integer, intent(in) :: lun, npvar
    real, intent(in) :: v(nobs), lam
    real(dp) :: sy, sdiff, swd, d
    integer :: i
    sy = 0
    sdiff = 0
    swd = 0
    do i = 1, nobs
      d = real(y(i), dp) - real(v(i), dp)
      sy = sy + y(i)
      sdiff = sdiff + abs(d)
      swd = swd + real(w(i), dp) * d * d
    end do
    write(lun, '(a)') ''
    write(lun, '(a,f8.3,a,f8.3,a,f8.3)') '  Rfact= ', 100 * sdiff / sy, '   Rwfact= ', 100 * sqrt(swd / sy), &
        '   Rex= ', 100 * sqrt((nobs - npvar) / sy)
    write(lun, '(a)') ''
    write(lun, '(a,f16.3)') '  Final value of Marquardt F-Lambda = ', lam
  end subroutine

  ! One cycle: 0 success, 1 no trial lowered chi-square, 2 singular.
  subroutine curfit(p0, idx, npvar, a, sa, lambda, yc, chi2, ifail, alpha, m, no_p3)
    real, intent(in) :: p0(3)
    integer, intent(in) :: idx(3), npvar
    real, intent(inout) :: a(3), lambda
    real, intent(out) :: sa(3), yc(nobs), chi2, alpha(3, 3), m(3, 3)
    integer, intent(out) :: ifail
    logical, intent(in) :: no_p3
    real :: beta(3), b(3), d(3), dd(3), rd(3), chisq1, s, ri, wd
    integer :: i, j, k, trial
    logical :: accepted
    ifail = 0
    beta = 0
    alpha = 0
    do i = 1, nobs
      call evaluate(p0, idx, npvar, a, i, yc(i), dd, no_p3)
      do j = 1, npvar
        d(j) = dd(idx(j))
      end do
      ri = (y(i) - yc(i)) * w(i)
      do j = 1, npvar
        beta(j) = beta(j) + ri * d(j)
        wd = w(i) * d(j)
        do k = 1, j
          alpha(j, k) = alpha(j, k) + wd * d(k)
        end do
      end do
    end do
    do j = 1, npvar
      if (alpha(j, j) < 1.0e-30) then
        ifail = 2
        return
      end if
    end do
    do j = 1, npvar
      do k = 1, j - 1
        alpha(k, j) = alpha(j, k)
      end do
      rd(j) = sqrt(alpha(j, j))
    end do
    chisq1 = fchisq(yc, npvar)
    accepted = .false.
    do trial = 1, 100
      do j = 1, npvar
        do k = 1, npvar
          m(j, k) = alpha(j, k) / (rd(j) * rd(k))
        end do
        m(j, j) = 1.0 + lambda
      end do
      call invert(m, npvar)
      if (lambda < 1.0e-20) then
        chi2 = chisq1
        exit
      end if
      do j = 1, npvar
        s = 0
        do k = 1, npvar
          s = s + m(j, k) * beta(k) / (rd(j) * rd(k))
        end do
        b(j) = a(j) + s
      end do
      do i = 1, nobs
        call evaluate(p0, idx, npvar, b, i, yc(i), dd, no_p3)
      end do
      chi2 = fchisq(yc, npvar)
      if (chi2 <= chisq1) then
        accepted = .true.
        exit
      end if
      if (trial == 100 .or. lambda > 1.0e20) then
        ifail = 1
        exit
      end if
      lambda = lambda * 10.0
    end do
    do j = 1, npvar
      sa(j) = sqrt(abs(m(j, j) / alpha(j, j)))
      if (accepted) a(j) = b(j)
    end do
    lambda = lambda * 0.1
  end subroutine

  subroutine fit(file, start, code, icyc, corrmax, constr, percent, no_p3)
    character(len=*), intent(in) :: file
    real, intent(in) :: start(3), percent
    integer, intent(in) :: code(3), icyc, corrmax
    logical, intent(in) :: constr, no_p3
    character(len=15) :: nampar(3), name(3)
    real :: pv(3), spv(3), a(3), sa(3), alpha(3, 3), m(3, 3), yc(nobs)
    real :: newv(3), shift(3), lambda, chi2, previous, r, c(3, 3), dinv
    integer :: npvar, cycle, j, k, l, ifail, listed, idx(3)
    logical :: restored, reached
    integer, parameter :: lun = 10
    nampar = ['p1             ', 'p2             ', 'p3             ']
    pv = start
    spv = 0
    lambda = 0.001
    previous = 1.0e30
    reached = .false.
    npvar = count(code /= 0)
    open(lun, file=file, status='replace')
    write(lun, '(a)') ''
    write(lun, '(a)') ' -------------------------------------------------'
    write(lun, '(a,i3,a)') ' => Marquardt Least Squares Fitting for ', icyc, ' cycles'
    write(lun, '(a)') ' -------------------------------------------------'
    write(lun, '(a)') ''
    write(lun, '(a,i6)') ' => Number of observations   : ', nobs
    write(lun, '(a,i6)') ' => Number of free parameters: ', npvar
    write(lun, '(a,f12.4,a,f12.4,a)') ' => Range of variable X      : (', x(1), ',', x(nobs), ')'
    do cycle = 1, icyc
      j = 0
      do l = 1, 3
        if (code(l) /= 0) then
          j = j + 1
          name(j) = nampar(l)
          a(j) = pv(l)
          idx(j) = l
        end if
      end do
      call curfit(pv, idx, npvar, a, sa, lambda, yc, chi2, ifail, alpha, m, no_p3)
      if (ifail == 2) then
        call not_reached(lun, name, alpha, npvar)
        ! The rest of this report reads matrices no cycle completed: not written.
        call agreement(lun, yc, lambda, npvar)
        close(lun)
        return
      end if
      if (ifail == 1) then
        if (abs(chi2 - previous) * 100.0 / chi2 <= 0.001) then
          reached = .true.
          call converged(lun, ' => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)')
        else
          call not_reached(lun, name, alpha, npvar)
        end if
        exit
      end if
      if (abs(chi2 - previous) * 100.0 / chi2 < 0.0001) then
        reached = .true.
        call converged(lun, ' => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)')
        exit
      end if
      j = 0
      do l = 1, 3
        if (code(l) == 0) then
          spv(l) = 0
          newv(l) = pv(l)
          shift(l) = 0
        else
          j = j + 1
          newv(l) = a(j)
          shift(l) = a(j) - pv(l)
          spv(l) = sa(j)
        end if
      end do
      restored = .false.
      if (constr) then
        j = 0
        do l = 1, 3
          if (code(l) == 0) cycle
          j = j + 1
          if (abs(pv(l)) > 1.0e-7 .and. abs(a(j) - pv(l)) / abs(pv(l)) > percent / 100.0) then
            a(j) = pv(l)
            newv(l) = pv(l)
            shift(l) = 0
            name(j) = trim(name(j)) // '-*'
            restored = .true.
          end if
        end do
      end if
      if (restored) then
        write(lun, '(a)') ''
        write(lun, '(a)') ' => Some parameters have been restored to their initial value '
        write(lun, '(a,i2,a)') '    because of local divergence (change > ', nint(percent), '%)'
        write(lun, '(a)') "    Look at the above list for parameters having a '*'"
        write(lun, '(a)') ''
      end if
      if (icyc <= 50) then
        write(lun, '(a)') ''
        write(lun, '(a)') ''
        write(lun, '(a,i5,a,f14.6)') ' => Cycle No.:', cycle, '  Chi2 =', chi2
        write(lun, '(a)') ''
        write(lun, '(a)') ''
        write(lun, '(a)') '    Name-Par        No.      Old-Value          Change        New-Value         Sigma' // &
            '        Change/Sigma'
        write(lun, '(a)') ''
        j = 0
        do l = 1, 3
          if (code(l) == 0) cycle
          j = j + 1
          r = 0
          if (spv(l) > 1.0e-36) r = shift(l) / spv(l)
          write(lun, '(1x,a16,i6,1x,5f16.6)') name(j), l, pv(l), shift(l), newv(l), spv(l), r
        end do
      end if
      pv = newv
      previous = chi2
    end do
    if (reached) then
      lambda = 0
      call curfit(pv, idx, npvar, a, sa, lambda, yc, chi2, ifail, alpha, m, no_p3)
      j = 0
      do l = 1, 3
        if (code(l) == 0) then
          spv(l) = 0
        else
          j = j + 1
          pv(l) = a(j)
          spv(l) = sa(j)
        end if
      end do
    end if
    call agreement(lun, yc, lambda, npvar)
    ! Correlations in percent from the last inverse.
    do j = 1, npvar
      do k = j, npvar
        c(j, k) = m(j, k) / sqrt(alpha(j, j) * alpha(k, k))
        c(k, j) = c(j, k)
      end do
    end do
    do j = 1, npvar
      dinv = 1.0 / sqrt(abs(c(j, j)))
      do k = j, npvar
        c(j, k) = dinv * c(j, k) / sqrt(abs(c(k, k))) * 100.0
        c(k, j) = c(j, k)
      end do
    end do
    write(lun, '(a)') ''
    write(lun, '(a)') ' => Correlation Matrix: '
    write(lun, '(a)') ''
    listed = 0
    do j = 1, npvar
      do k = j + 1, npvar
        if (abs(c(j, k)) > corrmax) then
          listed = listed + 1
          write(lun, '(a,i4,a,i2,a,a15,a,a15)') '    Correlation:', nint(c(j, k)), ' > ', corrmax, &
              '% for parameters:   ', adjustr(name(j)), ' & ', name(k)
        end if
      end do
    end do
    write(lun, '(a)') ''
    if (listed == 0) then
      write(lun, '(a,i2,a)') ' => There is no correlations greater than ', corrmax, '% '
    else
      write(lun, '(a,i3,a,i2,a)') ' => There are ', listed, ' values of Correlation > ', corrmax, '%'
    end if
    write(lun, '(a)') ''
    write(lun, '(a)') ''
    write(lun, '(a)') '    FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS'
    write(lun, '(a)') '    ' // repeat('-', 56)
    write(lun, '(a)') ''
    write(lun, '(a)') ''
    write(lun, '(a)') '       Name-Par      No.          Final-Value    Standard Deviation '
    write(lun, '(a)') ''
    do l = 1, 3
      if (code(l) /= 0) write(lun, '(3x,a18,i6,1x,2f20.6)') nampar(l), l, pv(l), spv(l)
    end do
    write(lun, '(a)') ''
    write(lun, '(a,f10.5)') ' => Final value of Chi2: ', chi2
    close(lun)
  end subroutine

  subroutine converged(lun, text)
    integer, intent(in) :: lun
    character(len=*), intent(in) :: text
    write(lun, '(a)') ''
    write(lun, '(a)') text
    write(lun, '(a)') ''
  end subroutine

  subroutine not_reached(lun, name, alpha, npvar)
    integer, intent(in) :: lun, npvar
    character(len=15), intent(in) :: name(3)
    real, intent(in) :: alpha(3, 3)
    integer :: j
    write(lun, '(a)') ''
    write(lun, '(a)') ' => Marquardt convergence not reached (F-lambda increased too much).'
    write(lun, '(a)') '    If Chi2 is reasonably low, you may have reached the minimum'
    write(lun, '(a)') '    within the precision of the machine.                       '
    write(lun, '(a)') '    Otherwise, look at the output file to search for the reason '
    write(lun, '(a)') '    of anomalous behaviour and try to start from new parameters'
    write(lun, '(a)') ''
    write(lun, '(a)') ''
    write(lun, '(a)') ' =>  Diagonal elements of LSQ-matrix before inversion'
    write(lun, '(a)') ''
    do j = 1, npvar
      write(lun, '(4x,a15,a,i3,a,i3,a,f16.6)') name(j), '  (', j, ',', j, ')', alpha(j, j)
    end do
  end subroutine

  ! Gauss-Jordan inversion with partial pivoting in double precision, rounded back.
  subroutine invert(a, n)
    integer, intent(in) :: n
    real, intent(inout) :: a(3, 3)
    real(dp) :: e(3, 6), t(6), f
    integer :: i, j, p
    e = 0
    e(1:n, 1:n) = a(1:n, 1:n)
    do i = 1, n
      e(i, n + i) = 1
    end do
    do i = 1, n
      p = i - 1 + maxloc(abs(e(i:n, i)), 1)
      t = e(i, :)
      e(i, :) = e(p, :)
      e(p, :) = t
      f = e(i, i)
      e(i, :) = e(i, :) / f
      do j = 1, n
        if (j /= i) e(j, :) = e(j, :) - e(j, i) * e(i, :)
      end do
    end do
    a(1:n, 1:n) = real(e(1:n, n + 1:2 * n))
  end subroutine
end program
