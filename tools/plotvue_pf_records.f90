! Reference records of the constant-wavelength peak fit's result files, from gfortran, for
! one fixed fit (two background points, four peaks: two Voigtian, one with eta > 1, one
! narrower than the instrument).  Each file holds the records of one layout:
!   pf_new.txt  the "_PF.new" file            pf_xrf.txt  the "_PF.XRF" file
!   pf_ref.txt  the "_PF.REF" peak block      pf_irf.txt  the "_PF.IRF" records
!   pf_rst.txt  the "_PF.RST" records, with and without a wavelength
!   pf_window.txt  the result window's peak lines and agreement factors
!   pf_ipc.txt  the intrinsic components (resolution kind 1) with their averages
!   pf_heads.txt  the heads of new growing files: the "_PF.REF" title records, the
!               "_PF.IRF" head, the "_PF.RST" heads with and without a wavelength, and the
!               "_PF.IPC" head under the same resolution
program plotvue_pf_records
  implicit none
  integer, parameter :: np = 4, nx = 6
  real :: pos(np), spos(np), tint(np), sint(np), shf(np), sshf(np), she(np), sshe(np)
  real :: h(np), sh(np), eta(np), seta(np), hg(np), hl(np), bg(np), bl(np), bt(np), imax(np)
  logical :: voigt(np)
  real :: glob(9), bacx(2), bacy(2), x(nx), yo(nx), yc(nx)
  integer :: gcode(9), bcode(2), pcode(4, np), i, j
  character(len=37) :: lab(9)
  character(len=10), parameter :: st = '    ******'
  real :: ymin, ymax, r, back
  real(8), parameter :: pi = 3.141592653589793d0
  real :: u, v, w, xx, yy, zz, alpha1
  pos = [28.4423, 47.3021, 56.1234, 69.1300]
  spos = [0.00123, 0.00234, 0.0045, 0.0031]
  tint = [15234.56, 9876.54, 512.3, 2345.6]
  sint = [45.6, 33.2, 12.1, 21.7]
  shf = [0.0012, 0.0, 0.002, -0.0005]
  sshf = [0.0003, 0.0, 0.001, 0.0002]
  she = [-0.0123, 0.0, 0.3, 0.01]
  sshe = [0.004, 0.0, 0.1, 0.003]
  h = [0.0812, 0.0987, 0.1123, 0.0612]
  sh = [0.0011, 0.0015, 0.002, 0.0009]
  eta = [0.4512, 0.5123, 1.2345, 0.8765]
  seta = [0.012, 0.015, 0.05, 0.02]
  hg = [0.06512, 0.07432, 0.0, 0.02]
  hl = [0.04123, 0.05432, 0.0, 0.05]
  bg = [0.069321, 0.079123, 0.0, 0.021289]
  bl = [0.064765, 0.085321, 0.0, 0.078540]
  bt = [0.072345, 0.091234, 0.00432, 0.083456]
  imax = [187654.3, 100234.5, 118553.2, 28123.4]
  voigt = [.true., .true., .false., .true.]
  glob = [0.5, 0.0, 0.0, 0.004, -0.002, 0.0012, 0.0, 0.45, 0.0]
  gcode = [0, 0, 0, 1, 1, 1, 0, 1, 0]
  bacx = [25.0, 75.0]
  bacy = [120.5, 98.25]
  bcode = [1, 1]
  pcode = reshape([1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0], [4, np])
  lab = [character(len=37) :: ' <= Kalph2/Kalph1 ratio      &  Flag ', &
         ' <= Asymmetry parameter(S_L) &    "  ', ' <= Asymmetry parameter(D_L) &    "  ', &
         ' <= Parameter  U             &    "  ', ' <= Parameter  V             &    "  ', &
         ' <= Parameter  W             &    "  ', ' <= Parameter  Z             &    "  ', &
         ' <= Parameter Eta0           &    "  ', ' <= Parameter  X             &    "  ']

  open(10, file='pf_new.txt', status='replace')
  write(10, '(a,a)') ' => TITLE: ', 'si_cu.xy'
  write(10, '(a)') '! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF'
  write(10, '(2f10.4,9i6,1x,i6,3x,i6,i6)') 25.0, 75.0, 2, np, 30, 1, 0, 1, 0, 0, 40, 1, nint(2.5), 0
  write(10, '(2f12.6,a)') 1.5406, 1.5444, '  <=  Lambda1 & Lambda2'
  write(10, '(a)') '!  Global Profile Parameters:'
  do j = 1, 9
    write(10, '(f16.6,4x,i2,5x,a)') glob(j), gcode(j), lab(j)
  end do
  write(10, '(a)') '!  Background Parameters:'
  write(10, '(a)') '!    2Theta/TOF/Energy   Background    Flag'
  do j = 1, 2
    write(10, '(2f14.4,i6)') bacx(j), bacy(j), bcode(j)
  end do
  write(10, '(a)') '!  Reflection Parameters:'
  write(10, '(a)') '!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags '
  do i = 1, np
    write(10, '(f14.6,f14.2,2f14.6,4i3)') pos(i), tint(i), shf(i), she(i), pcode(:, i)
  end do
  write(10, '(a,e14.6)') '!  Chi2 = ', 1.23456
  close(10)

  x = [28.40, 28.42, 28.44, 28.46, 28.48, 28.50]
  yo = [310.0, 1250.5, 9876.0, 1300.25, 402.0, 150.0]
  yc = [300.5, 1240.0, 9880.5, 1290.0, 410.75, 149.5]
  ymin = 1.0e9
  ymax = -1.0e9
  do i = 1, nx
    ymin = min(ymin, yo(i))
    ymax = max(ymax, yo(i))
  end do
  r = ymax - ymin
  open(10, file='pf_xrf.txt', status='replace')
  write(10, '(2a)') ' => TITLE: ', 'Silicon, Cu Ka'
  write(10, '(2a)') ' => Data file name: ', 'data/si_cu.xy'
  write(10, '(a,i4)') ' => Instrm        : ', 10
  write(10, '(a,2f9.5)') ' => Lambda(1&2)   : ', 1.5406, 1.5444
  write(10, '(a,i9)') ' => Numb.of.points: ', nx
  write(10, '(a,i9)') ' => Numb.of.peaks : ', np
  write(10, '(a)') '    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta'
  do i = 1, nx
    back = bacy(1) + (x(i) - bacx(1)) * (bacy(2) - bacy(1)) / (bacx(2) - bacx(1))
    if (i <= np) then
      write(10, '(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)') x(i), yo(i), yc(i), yo(i) - yc(i) + (ymin - 0.2 * r), &
          back, pos(i), ymin - 0.1 * r, tint(i), h(i), eta(i)
    else
      write(10, '(f10.4,4f10.2)') x(i), yo(i), yc(i), yo(i) - yc(i) + (ymin - 0.2 * r), back
    end if
  end do
  close(10)

  open(10, file='pf_ref.txt', status='replace')
  open(11, file='pf_window.txt', status='replace')
  open(12, file='pf_irf.txt', status='replace')
  open(13, file='pf_rst.txt', status='replace')
  do i = 1, np
    if (voigt(i)) then
      write(10, '(2f12.6,1x,2f12.2,1x,9f12.6,f12.2)') pos(i), spos(i), tint(i), sint(i), h(i), sh(i), eta(i), seta(i), &
          hg(i), hl(i), bg(i), bl(i), bt(i), imax(i)
      write(11, '(2f12.6,1x,2f12.2,1x,13f12.6,f12.2)') pos(i), spos(i), tint(i), sint(i), shf(i), sshf(i), she(i), &
          sshe(i), h(i), sh(i), eta(i), seta(i), hg(i), hl(i), bg(i), bl(i), bt(i), imax(i)
      write(12, '(1x,f12.6,1x,4f12.6)') pos(i), hg(i), hl(i), 0.0123, 0.0045
    else
      write(10, '(2f12.6,1x,2f12.2,1x,4f12.6,4a,f12.6,1x,f12.1)') pos(i), spos(i), tint(i), sint(i), h(i), sh(i), &
          eta(i), seta(i), st, st, st, st, bt(i), imax(i)
      write(11, '(2f12.6,1x,2f12.2,1x,8f12.6,4a,f12.6,1x,f12.2)') pos(i), spos(i), tint(i), sint(i), shf(i), sshf(i), &
          she(i), sshe(i), h(i), sh(i), eta(i), seta(i), st, st, st, st, bt(i), imax(i)
      write(12, '(1x,f12.6,1x,2a,2f12.6)') pos(i), st, st, 0.0123, 0.0045
    end if
    write(13, '(2f12.6,f12.5,2f12.2)') pos(i), spos(i), real(1.5406 / (2.0d0 * sin(pos(i) * pi / 360.0d0))), tint(i), sint(i)
  end do
  do i = 1, np
    write(13, '(2f12.6,2f12.2)') pos(i), spos(i), tint(i), sint(i)
  end do
  write(11, '(a)') '!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 '
  write(11, '(2f10.1,2x,f10.4,2x,e14.6)') 12.3456, 15.6789, 3.21098, 1.23456e-3
  close(10)
  close(11)
  close(12)
  close(13)

  u = 0.004
  v = -0.002
  w = 0.0012
  xx = 0.01
  yy = 0.02
  zz = 0.0
  alpha1 = 1.5406
  open(10, file='pf_ipc.txt', status='replace')
  call intrinsic_lines(10)
  close(10)

  open(10, file='pf_heads.txt', status='replace')
  write(10, '(/,a,a)') ' => TITLE: ', 'Silicon, Cu Ka'
  write(10, '(a)') '! My resolution function: 2theta(deg.)  HG(deg.)   HL(deg.)     S_L    D_L'
  write(10, '(5x,i3,a)') np, '      ! <<== include number of points in the following list'
  write(10, '(a)') '! Plotvue profile fitting results:'
  write(10, '(a)') '!   data file: si_cu.xy'
  write(10, '(a,f8.5)') '!    wave (A): ', alpha1
  write(10, '(a)') '!'
  write(10, '(a)') '!   2theta(deg.)     sig_2theta    d(A)        Intensity  sig_int'
  write(10, '(a)') '!' // repeat('-', 80)
  write(10, '(a)') '! Plotvue profile fitting results:'
  write(10, '(a)') '!   data file: si_cu.xy'
  write(10, '(a)') '!'
  write(10, '(a)') '!   2theta(deg.)     sig_2theta    Intensity  sig_int'
  write(10, '(a)') '!' // repeat('-', 80)
  write(10, '(a)') '! '
  write(10, '(a)') '! => Data file name: data/si_cu.xy'
  write(10, '(a)') '! '
  write(10, '(a)') '!' // repeat('-', 94)
  write(10, '(a)') '!  Instrumental resolution function is defined : '
  write(10, '(a)') '!  intrinsic profile components can be determined.      '
  write(10, '(a)') '!  IRF file: kind1.irf'
  write(10, '(a)') '!  '
  write(10, '(a)') '!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W     '
  write(10, '(a)') '!       HLi    = X.tan(theta) + Y/cos(theta) + Z        '
  write(10, '(3(a,f7.4))') '!  with: U = ', u, ';  V = ', v, ';  W = ', w
  write(10, '(3(a,f7.4))') '!        X = ', xx, ';  Y = ', yy, ';  Z = ', zz
  write(10, '(a)') '! '
  write(10, '(a)') '! The following items are output:'
  write(10, '(a)') '!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM'
  write(10, '(a)') '!                              HLo, HLi: observed and instrumental Lorentzian FWHM'
  write(10, '(a)') '!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample Integral Breadth'
  write(10, '(a,a,a)') '!  ', '"beta*"', ' is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)'
  write(10, '(a)') '!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x 1000'
  write(10, '(a)') '!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)'
  write(10, '(a)') '!  Apparent size     = 1/beta* '
  write(10, '(a)') '!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)'
  write(10, '(a)') '! '
  write(10, '(2a)') '! Position    d*       HGo     HGi     HG      HLo     HLi     HL     BetaGo*  BetaGi* BetaG*  ' // &
      'BetaLo* BetaLi* BetaL*', '    Beta*  beta*/(d*)**2  (beta*/d*)**2     app_size   max_strain'
  write(10, '(a)') '! '
  close(10)
contains
  real function voigt_beta(b_g, b_l)
    real, intent(in) :: b_g, b_l
    real :: k
    k = b_l / (b_g * sqrt(pi))
    voigt_beta = b_g / (0.5d0 * sqrt(pi * k * k + 4.0d0) - 0.5d0 * sqrt(pi) * k - 0.234 * k * exp(-2.176 * k))
  end function

  subroutine intrinsic_lines(lun)
    integer, intent(in) :: lun
    real :: th, t, ds, hgo, hlo, bgo, blo, hgi, hli, bgi, bli, hgs, hls, bgs, bls, bs, star(7), b(7), s, e
    real :: ss, ss2, se, se2, ms, me
    integer :: k, m
    ss = 0
    ss2 = 0
    se = 0
    se2 = 0
    do k = 1, np
      th = pos(k) * pi / 360.0d0
      ds = 2.0 * sin(th) / alpha1
      if (.not. voigt(k)) then
        write(lun, '(2(1x,f9.4),a)') pos(k), ds, '   <<< problem: non Voigtian profile !'
        cycle
      end if
      hgo = hg(k)
      hlo = hl(k)
      blo = 0.5d0 * pi * hlo
      bgo = 0.5d0 * hgo * sqrt(pi / log(2.0d0))
      t = tan(th)
      hgi = sqrt((u * t + v) * t + w)
      hli = xx * t + yy / cos(th) + zz
      bli = 0.5d0 * pi * hli
      bgi = 0.5d0 * hgi * sqrt(pi / log(2.0d0))
      if (hgi * hgi > hgo * hgo .or. bgo * bgo - bgi * bgi < 0.0) then
        write(lun, '(1x,f9.4,a)') pos(k), '   <<< problem: HG_sample negative !!'
        cycle
      end if
      hgs = sqrt(hgo * hgo - hgi * hgi)
      bgs = sqrt(bgo * bgo - bgi * bgi)
      hls = hlo - hli
      bls = blo - bli
      bs = voigt_beta(bgs, bls)
      b = [bgo, blo, bgi, bli, bgs, bls, bs]
      do m = 1, 7
        star(m) = cos(th) * b(m) * 1000.0d0 * (pi / 180.0d0) / alpha1
      end do
      s = 1000.0 / star(7)
      e = 0.5 * star(7) / ds
      ss = ss + s
      ss2 = ss2 + s * s
      se = se + e
      se2 = se2 + e * e
      write(lun, '(2(1x,f9.4),1x,6(1x,f7.4),6(1x,f7.4),2(2x,f7.4),5x,f7.2,13x,f9.2,4x,f9.4)') pos(k), ds, hgo, hgi, &
          hgs, hlo, hli, hls, star(1), star(3), star(5), star(2), star(4), star(6), star(7), star(7) / (ds * ds), &
          (star(7) / ds)**2, s, e
    end do
    ms = ss / np
    me = se / np
    write(lun, '(a)') ' '
    write(lun, '(2(a,f9.2),a)') '   >> Average apparent size and standard deviation (anisotropy): ', ms, ' (', &
        sqrt(abs(ms * ms - ss2 / np)), ')'
    write(lun, '(2(a,f9.4),a)') '   >> Average max strain and standard deviation (anisotropy)   : ', me, ' (', &
        sqrt(abs(me * me - se2 / np)), ')'
    write(lun, '(a)') ''
  end subroutine
end program
