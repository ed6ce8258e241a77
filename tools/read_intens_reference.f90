! Reference reader for the fixed-column observed-pattern files of
! tests/data/read_intens: reads one file with the edit descriptors of its
! layout (gfortran's formatted input: implied decimals, blank fields) and
! applies the layout's rules in single precision, then prints what the
! pattern holds:
!   npts <n>
!   range <thmin> <step> <thmax>
!   var_ratio <v>
!   numor <numor> tsample <t> bank <b>
!   point <i> <x> <y> <var> <iww>
! Usage: read_intens_reference <layout> <file>, layout one of
!   1 2 3 4 -4 5 6 7 8 11 gsas udf jcp
! Built and run by tools/make_read_intens_references.py.
program read_intens_reference
  implicit none
  integer, parameter :: mx = 1000, u = 10
  real :: x(mx + 1), y(mx), var(mx), sig(mx)
  integer :: iww(mx)
  real :: thmin, step, thmax, vr, tsample
  integer :: npts, numor, bank, i
  character(len=16) :: layout
  character(len=256) :: fname

  call get_command_argument(1, layout)
  call get_command_argument(2, fname)
  open(u, file=trim(fname), status='old', action='read')
  x = 0; y = 0; var = 0; sig = 0; iww = 1
  thmin = 0; step = 0; thmax = 0; vr = 1; numor = 0; tsample = 0; bank = 0; npts = 0

  select case (trim(layout))
  case ('1')
    call layout1()
  case ('2')
    call layout2()
  case ('3')
    call layout3()
  case ('4')
    call layout4()
  case ('-4')
    call layout_m4()
  case ('5')
    call layout5()
  case ('6')
    call layout6()
  case ('7')
    call layout7()
  case ('8')
    call layout8()
  case ('11')
    call layout11()
  case ('gsas')
    call gsas_bank()
  case ('udf')
    call udf()
  case ('jcp')
    call jcp()
  case default
    stop 'unknown layout'
  end select
  close(u)

  write(*, '(a,1x,i0)') 'npts', npts
  write(*, '(a,3(1x,es16.8))') 'range', thmin, step, thmax
  write(*, '(a,1x,es16.8)') 'var_ratio', vr
  write(*, '(a,1x,i0,1x,a,1x,es16.8,1x,a,1x,i0)') 'numor', numor, 'tsample', tsample, 'bank', bank
  do i = 1, npts
    write(*, '(a,1x,i0,3(1x,es16.8),1x,i0)') 'point', i, x(i), y(i), var(i), iww(i)
  end do

contains

  subroutine grid()
    integer :: k
    do k = 1, npts
      x(k) = thmin + real(k - 1) * step
    end do
  end subroutine grid

  ! var = sigma squared; vr = mean of var / max(y, 0.001) over n points,
  ! divided by divide_by.
  subroutine sigma_variances(n, divide_by)
    integer, intent(in) :: n, divide_by
    integer :: k
    vr = 0
    do k = 1, n
      var(k) = sig(k) * sig(k)
      vr = vr + var(k) / max(y(k), 0.001)
    end do
    vr = vr / real(divide_by)
  end subroutine sigma_variances

  subroutine counter_pairs(non_positive)
    logical, intent(in) :: non_positive
    integer :: k
    do k = 1, npts
      if (y(k) <= 1.0e-5) y(k) = 1.0
      if (iww(k) == 0 .or. (non_positive .and. iww(k) < 0)) iww(k) = 1
      var(k) = y(k) / real(iww(k))
    end do
  end subroutine counter_pairs

  subroutine layout1()
    integer :: k
    read(u, *) thmin, step, thmax
    npts = int((thmax - thmin) / step + 1.5)
    read(u, '(10(i2,f6.0))') (iww(k), y(k), k = 1, npts)
    call counter_pairs(.false.)
    call grid()
  end subroutine layout1

  subroutine layout2()
    character(len=80) :: line
    integer :: io, k, j
    real :: th0
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, *) io, numor
    tsample = real(numor)
    bank = 1
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, '(f7.3,10f6.0)') th0, (y(k), k = 1, 10)
    do j = 1, 39
      read(u, '(f7.3,10f6.0)') (y(k), k = 10 * j + 1, 10 * j + 10)
    end do
    y(1) = y(2)
    y(400) = y(399)
    thmin = 2.0 * th0
    step = 0.2
    npts = 400
    thmax = thmin + 79.8
    var(1:400) = y(1:400)
    call grid()
  end subroutine layout2

  subroutine layout3()
    integer :: nset, first, k
    character(len=18) :: l1
    character(len=10) :: l2
    character(len=72) :: title
    character(len=80) :: text
    real :: v(12)
    read(u, '(i5)') nset
    read(u, '(1x,a18,a10,a)') l1, l2, title
    read(u, *) first, numor
    read(u, '(f13.0,f9.0,1x,10(f8.3,1x))') v
    thmin = v(3)
    step = v(9)
    tsample = v(12)
    read(u, '(i4,a)') npts, text
    thmax = thmin + step * real(npts - 1)
    read(u, '(10(i2,f8.0))') (iww(k), y(k), k = 1, npts)
    read(u, '(i10)') bank
    call counter_pairs(.true.)
    call grid()
  end subroutine layout3

  subroutine layout4()
    character(len=132) :: line
    real :: c(10), s(10)
    integer :: first, k, i
    do
      read(u, '(a)') line
      line = adjustl(line)
      if (line(1:1) /= '!') exit
    end do
    read(line, *) thmin, step, thmax
    npts = int((thmax - thmin) / step + 1.5)
    vr = 0
    do first = 1, npts, 10
      read(u, '(10f8.0)') c
      read(u, '(10f8.1)') s
      do k = 1, 10
        i = first + k - 1
        if (i > npts) exit
        if (i > 1 .and. c(k) < 1.0e-5) c(k) = y(i - 1)
        if (s(k) < 1.0e-5) s(k) = 1.0
        y(i) = c(k)
        var(i) = s(k) * s(k)
        vr = vr + var(i) / max(c(k), 0.001)
      end do
    end do
    vr = vr / real(npts)
    call grid()
  end subroutine layout4

  subroutine layout_m4()
    character(len=5) :: tag
    character(len=56) :: title
    integer :: nscan, scan, n, j
    real :: h, unused, s(6), cnt, second, d, a, w
    read(u, '(a5,a56)') tag, title
    read(u, '(i8,f8.0,f10.0)') nscan, h, unused
    npts = 0
    vr = 0
    do scan = 1, nscan
      read(u, '(6f8.0)') s
      step = s(2)
      n = int((s(3) - s(1)) / step + 1.5)
      if (scan == 1) thmin = s(1)
      if (scan == nscan) thmax = s(3)
      do j = npts + 1, npts + n
        if (tag == 'AUG86') then
          read(u, '(51x,f10.0,1x,f10.0)') second, cnt
        else
          read(u, '(24x,f7.0,1x,f7.0)') cnt, second
        end if
        cnt = cnt / s(4)
        x(j) = thmin + real(j - 1) * step
        d = second - s(5)
        a = 1.0 - 2.4621e-6 * cnt
        w = (d / h) * s(4) * a
        var(j) = s(4) * cnt / (w * w)
        y(j) = ((cnt / a - s(6)) * h) / d
        if (abs(y(j)) < 0.01) y(j) = 1.0
        vr = vr + var(j) / y(j)
      end do
      npts = npts + n
    end do
    vr = vr / real(npts)
  end subroutine layout_m4

  subroutine layout5()
    character(len=132) :: line
    integer :: flag, k
    real :: regul, m1, m2
    do k = 1, 3
      read(u, '(a)') line
    end do
    read(u, '(i6,1x,2f10.3,i5,2f10.1)') npts, tsample, regul, flag, m1, m2
    read(u, '(3f10.0)') thmin, step, thmax
    read(u, *) (y(k), k = 1, npts)
    if (flag == 0) then
      if (m1 <= 1.0 .or. m2 <= 1.0) then
        vr = 1.0
      else
        vr = m1 / m2
      end if
      var(1:npts) = vr * y(1:npts)
    else
      read(u, *) (sig(k), k = 1, npts)
      vr = 0
      do k = 1, npts
        y(k) = max(y(k), 1.0e-4)
        var(k) = sig(k) * sig(k)
        if (var(k) < 1.0e-6) var(k) = 1.0
        vr = vr + var(k) / y(k)
      end do
      vr = vr / real(npts)
    end if
    call grid()
  end subroutine layout5

  subroutine layout6()
    character(len=132) :: line
    real :: m1, m2
    integer :: lines, k, j, iw(10)
    real :: yy(10)
    read(u, '(a)') line
    read(u, '(16x,f8.3)') step
    read(u, '(f8.3)') thmin
    read(u, '(2f8.0)') m1, m2
    if (m2 >= 1.0) then
      vr = m1 / m2
    else
      vr = 1.0
    end if
    lines = 0
    do k = 1, nint(18.0 / step)
      read(u, '(10(i2,f6.0))') (iw(j), yy(j), j = 1, 10)
      if (abs(1000.0 + yy(1)) < 0.001) exit
      iww(10 * (k - 1) + 1:10 * k) = iw
      y(10 * (k - 1) + 1:10 * k) = yy
      lines = k
    end do
    npts = 10 * lines - 10
    thmax = thmin + step * real(npts - 1)
    do k = 1, npts
      if (y(k) <= 1.0e-5) y(k) = 1.0
      if (iww(k) == 0) iww(k) = 1
      var(k) = vr * y(k) / real(iww(k))
    end do
    call grid()
  end subroutine layout6

  subroutine layout7()
    character(len=72) :: title
    integer :: k
    read(u, '(i5,1x,f5.0,1x,a72)') npts, tsample, title
    read(u, '(5(f7.2,1x,f8.1,1x,f5.1))') (x(k), y(k), sig(k), k = 1, npts)
    thmin = x(1)
    step = x(2) - x(1)
    thmax = x(npts)
    vr = 0
    do k = 1, npts
      var(k) = 0.5 * sig(k) * sig(k)
      vr = vr + var(k) / max(y(k), 0.001)
    end do
    vr = vr / real(npts)
  end subroutine layout7

  subroutine layout8()
    character(len=132) :: line
    integer :: k, ios
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, *) thmin, step, thmax
    npts = int((thmax - thmin) / step + 1.005)
    read(u, '(10f8.0)', iostat=ios) (y(k), k = 1, npts)
    if (ios == 0) read(u, '(10f8.0)', iostat=ios) (sig(k), k = 1, npts)
    call sigma_variances(npts, npts)
    call grid()
  end subroutine layout8

  subroutine layout11()
    character(len=132) :: line
    real :: t(mx), c(mx), tbar
    integer :: k
    double precision :: total
    do k = 1, 4
      read(u, '(a)') line
    end do
    read(u, *) thmin, step, thmax
    npts = int((thmax - thmin) / step + 1.5)
    read(u, '(5(f6.0,f10.0))') (t(k), c(k), k = 1, npts)
    total = 0
    do k = 1, npts
      total = total + t(k)
    end do
    tbar = real(total / npts)
    do k = 1, npts
      y(k) = tbar * c(k) / t(k)
      var(k) = y(k)
    end do
    call grid()
  end subroutine layout11

  ! The first bank of a GSAS raw file (of the bank given as third argument).
  subroutine gsas_bank()
    character(len=80) :: line
    character(len=8) :: bintyp, dattyp
    character(len=16) :: which
    integer :: ibank, nchan, nrec, k, want, got
    real :: c(4), w
    want = 1
    call get_command_argument(3, which)
    if (len_trim(which) > 0) read(which, *) want
    got = 0
    do
      read(u, '(a)') line
      if (line(1:4) == 'BANK') then
        got = got + 1
        if (got == want) exit
      end if
    end do
    dattyp = 'STD'
    c = 0
    read(line(5:), *, end=10) ibank, nchan, nrec, bintyp, c, dattyp
10  continue
    npts = nchan
    select case (trim(dattyp))
    case ('STD')
      read(u, '(10(i2,f6.0))') (iww(k), y(k), k = 1, nchan)
      thmin = c(1) / 100
      step = c(2) / 100
      thmax = thmin + step * real(npts - 1)
      call counter_pairs(.false.)
      call grid()
    case ('ESD')
      read(u, '(10f8.0)') (y(k), sig(k), k = 1, nchan)
      thmin = c(1) / 100
      step = c(2) / 100
      thmax = thmin + step * real(npts - 1)
      call sigma_variances(npts, npts)
      call grid()
    case ('ALT')
      read(u, '(4(f8.0,f7.4,f5.4))') (x(k), y(k), sig(k), k = 1, nchan)
      x(1:nchan) = x(1:nchan) / 32
      vr = 0
      if (trim(bintyp) == 'RALF') then
        do k = 1, nchan - 1
          w = x(k + 1) - x(k)
          y(k) = 1000 * y(k) / w
          var(k) = (1000 * sig(k) / w)**2
          vr = vr + var(k) / max(y(k), 0.001)
        end do
        vr = vr / real(nchan)
        npts = nchan - 1
        thmin = c(1) / 32
        step = c(2) / 32
      else
        call sigma_variances(nchan, nchan)
        thmin = c(1)
        step = c(2)
      end if
      thmax = x(npts)
    end select
  end subroutine gsas_bank

  subroutine udf()
    character(len=132) :: line
    integer :: n, comma, first, r, k
    character(len=32) :: fmt
    do
      read(u, '(a)') line
      n = len_trim(line)
      if (line(1:15) == 'DataAngleRange,') then
        comma = index(line(16:n - 2), ',')
        read(line(16:15 + comma - 1), *) thmin
        read(line(16 + comma:n - 2), *) thmax
      else if (line(1:13) == 'ScanStepSize,') then
        read(line(14:n - 2), *) step
        npts = int((thmax - thmin) / step + 1.2)
      else if (line(1:7) == 'RawScan') then
        exit
      end if
    end do
    do first = 1, npts, 8
      r = min(8, npts - first + 1)
      if (r == 8) then
        read(u, '(7(f8.0,1x),f8.0)') (y(k), k = first, first + 7)
      else
        write(fmt, '(a,i0,a)') '(', r, '(f8.0,tr1))'
        read(u, fmt) (y(k), k = first, first + r - 1)
      end if
    end do
    call grid()
    do k = 1, npts
      var(k) = y(k)
      if (y(k) <= 1.0e-5) var(k) = 1.0
    end do
  end subroutine udf

  subroutine jcp()
    character(len=132) :: line
    integer :: n, first, k
    real :: xx, c(5)
    do
      read(u, '(a)') line
      n = len_trim(line)
      if (line(1:10) == '## FIRSTX=') read(line(11:n), *) thmin
      if (line(1:10) == '## LASTX= ') read(line(11:n), *) thmax
      if (line(1:10) == '## DELTAX=') read(line(11:n), *) step
      if (line(1:11) == '## NPOINTS=') read(line(12:n), *) npts
      if (line(1:20) == '## XYDATA= X++<Y..Y>') exit
    end do
    do first = 1, npts, 5
      read(u, '(f9.3,1x,5f11.3)') xx, c
      do k = 0, 4
        if (first + k > npts) exit
        x(first + k) = xx + real(k) * step
        y(first + k) = c(k + 1)
      end do
    end do
    do k = 1, npts
      var(k) = y(k)
      if (y(k) <= 1.0e-5) var(k) = 1.0
    end do
  end subroutine jcp

end program read_intens_reference
