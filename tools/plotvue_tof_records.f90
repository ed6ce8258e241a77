! Reference records of the time-of-flight peak fit's result files, from gfortran, for one
! fixed fit state (two background points, three peaks, d-to-TOF coefficient 7000):
!   tof_new.txt   the "_PF.new" input file with the refined values
!   tof_prf.txt   the "_TOF.prf" profile file of six fitted points (tab-separated fields)
!   tof_ref.txt   the "_PF.REF" block: title records, column line, two records per peak
! The Gaussian and Lorentzian widths come from the Thompson-Cox-Hastings relations, solved
! here by bisection in double precision.
program plotvue_tof_records
  implicit none
  integer, parameter :: np = 3, nx = 6, nbac = 2, dp = kind(1.0d0)
  real :: glob(6), bacx(nbac), bacy(nbac), pk(6, np), spos(np), sint(np), x(nx), yo(nx), yc(nx)
  integer :: gcode(6), bcode(nbac), pcode(6, np), i, j, ndec
  character(len=26) :: lab(6)
  character(len=1), parameter :: tab = achar(9)
  character(len=64) :: fmt
  real :: dtt, ymin, ymax, r, back
  real :: t, d, v, h, alfa, beta, eta, hg, hl, bgs, bls, bt
  real(dp), parameter :: pi = 3.141592653589793d0
  dtt = 7000.0
  glob = [0.35, 0.045, 0.3, 6.0, 1.0, 0.25]
  gcode = [1, 1, 0, 1, 0, 1]
  bacx = [9300.0, 10400.0]
  bacy = [50.5, 48.25]
  bcode = [1, 1]
  pk(:, 1) = [9500.1234, 3000.5, 0.0, 0.0, 0.0, 0.0]
  pk(:, 2) = [9810.4321, 1500.25, 2.5, -0.01, 0.002, 0.05]
  pk(:, 3) = [10150.0, 800.0, -0.5, 0.0, 0.0, -0.1]
  pcode = reshape([1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1], [6, np])
  spos = [0.0123, 0.0456, 0.0789]
  sint = [12.5, 9.75, 8.125]
  lab = [character(len=26) :: ' <= Global-Alpha &  Flag  ', " <= Global-Beta  &   ''   ", &
         " <= Sig-2        &   ''   ", " <= Sig-1        &   ''   ", " <= Sig-0        &   ''   ", &
         " <= Global-Eta   &   ''   "]

  open(10, file='tof_new.txt', status='replace')
  write(10, '(a)') 'TITLE: tof_synthetic.xy'
  write(10, '(a)') '!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent '
  write(10, '(2f15.4,11i6)') bacx(1), bacx(2), nbac, np, 30, 10, 1, 0, 0, 50, 0, nint(2.5)
  write(10, '(f14.6,a)') dtt, '  <=  d to T.O.F. coefficient'
  write(10, '(a)') '!  Global Profile Parameters:'
  do j = 1, 6
    write(10, '(f14.4,4x,i2,5x,a)') glob(j), gcode(j), lab(j)
  end do
  write(10, '(a)') '!  Background Parameters:'
  write(10, '(a)') '!       TOF        Background   Flag '
  do j = 1, nbac
    write(10, '(2f14.4,i6)') bacx(j), bacy(j), bcode(j)
  end do
  write(10, '(a)') '!  Reflection Parameters:'
  write(10, '(a)') '!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags'
  do i = 1, np
    write(10, '(6f14.4,2x,6i2)') pk(:, i), pcode(:, i)
  end do
  close(10)

  x = [9300.0, 9500.0, 9700.0, 9900.0, 10100.0, 10400.0]
  yo = [52.25, 3050.5, 61.0, 1480.75, 812.125, 47.5]
  yc = [51.0, 3040.25, 60.5, 1490.0, 800.0, 48.0]
  ymin = 1.0e9
  ymax = -1.0e9
  do i = 1, nx
    ymin = min(ymin, yo(i))
    ymax = max(ymax, yo(i))
  end do
  r = ymax - ymin
  if (ymax < 100) then
    ndec = 4
  else if (ymax < 1000) then
    ndec = 3
  else if (ymax < 10000) then
    ndec = 2
  else if (ymax < 100000) then
    ndec = 1
  else
    ndec = 0
  end if
  open(10, file='tof_prf.txt', status='replace')
  write(10, '(2a)') 'TITLE: ', 'tof_synthetic.xy'
  write(10, '(i3,i7,5f12.5,i5)') 1, nx, 1.0, 1.0, 0.0, dtt, 0.0, 1
  write(10, '(3i5)') np, 0, 0
  write(10, '(17a)') ' T.O.F.', tab, 'Yobs', tab, 'Ycal', tab, 'Yobs-Ycal', tab, 'Backg', tab, 'Bragg', tab, &
      'Posr', tab, '(hkl)', tab, 'K'
  do i = 1, nx
    back = bacy(1) + (bacy(2) - bacy(1)) * ((x(i) - bacx(1)) / (bacx(2) - bacx(1)))
    if (i <= np) then
      write(fmt, '(a,i1,a)') '(f12.4,4(a,f8.', ndec, '),a,f12.4,a,i8,a,3i3,a,i3)'
      write(10, fmt) x(i), tab, yo(i), tab, yc(i), tab, yo(i) - yc(i) + (ymin - 0.2 * r), tab, back, tab, &
          pk(1, i), tab, nint(ymin - 0.1 * r), tab // '(', 0, 0, 0, ')' // tab, 0
    else
      write(fmt, '(a,i1,a)') '(f12.4,4(a,f8.', ndec, '))'
      write(10, fmt) x(i), tab, yo(i), tab, yc(i), tab, yo(i) - yc(i) + (ymin - 0.2 * r), tab, back
    end if
  end do
  close(10)

  open(10, file='tof_ref.txt', status='replace')
  write(10, '(/,a,a)') ' => TITLE: ', 'tof_synthetic.xy'
  write(10, '(a)') '!    TOF-Bragg          d(A)     Intensity      Variance          FWHM' // &
      '         Alpha          Beta           Eta            HG            HL' // &
      '        beta*G        beta*L         beta*'
  do i = 1, np
    t = pk(1, i)
    d = t / dtt
    v = glob(4) * d * d + glob(3) * d * d * d * d + glob(5) + pk(3, i)
    h = sqrt(8.0 * log(2.0) * v)
    alfa = pk(4, i) + glob(1)
    beta = pk(5, i) + glob(2)
    eta = pk(6, i) + glob(6)
    call tch(real(h, dp), real(eta, dp), hg, hl)
    bls = 0.5d0 * pi * hl
    bgs = 0.5d0 * hg * sqrt(pi / log(2.0d0))
    bt = (pi * h / 2) / (eta + (1 - eta) * sqrt(pi * log(2.0d0)))
    write(10, '(13f14.4)') t, d, pk(2, i), v, h, alfa, beta, eta, hg, hl, bgs, bls, bt
    write(10, '(f14.4,14x,f14.4)') spos(i), sint(i)
  end do
  close(10)
contains
  ! HL/H from the mixing eta, then HG from H and HL.
  subroutine tch(h, eta, hg, hl)
    real(dp), intent(in) :: h, eta
    real, intent(out) :: hg, hl
    real(dp) :: lo, hi, q, l
    integer :: k
    lo = 0
    hi = 1
    do k = 1, 200
      q = 0.5d0 * (lo + hi)
      if (1.36603d0 * q - 0.47719d0 * q * q + 0.11116d0 * q**3 < eta) then
        lo = q
      else
        hi = q
      end if
    end do
    l = h * q
    hl = real(l)
    lo = 0
    hi = h
    do k = 1, 200
      q = 0.5d0 * (lo + hi)
      if ((q**5 + 2.69269d0 * q**4 * l + 2.42843d0 * q**3 * l**2 + 4.47163d0 * q**2 * l**3 + &
           0.07842d0 * q * l**4 + l**5)**0.2d0 < h) then
        lo = q
      else
        hi = q
      end if
    end do
    hg = real(q)
  end subroutine
end program
