! Reference reader of the plotting program's raw instrument and laboratory layouts: reads one
! file with the layout's edit descriptors (gfortran's formatted input: implied decimals, blank
! fields read as zero, blanks inside a field not significant, short records padded) or its
! list-directed reads, applies the layout's rules in single precision and prints the patterns:
!   patterns <P>
!   pattern <p> <n> <sigma: 1 when the pattern has standard deviations, 0 when not>
!   point <i> <x> <y> <sigma>
! Usage: plotvue_fixed_columns <format> <file>, format one of
!   2 3 4 5 6 7 8 10 51 52 53 54 55 57 gsas
! Read as from the command line: format 10 gives normalised data, GSAS constant wavelength.
! Built and run by tools/make_plotvue_fixed_column_fixtures.py.
program plotvue_fixed_columns
  implicit none
  integer, parameter :: mx = 2000, mp = 80, u = 10
  real, parameter :: small = 1.0e-5, eps = 1.0e-6
  real :: x(mx, mp), y(mx, mp), s(mx, mp)
  integer :: npts(mp), has_sigma(mp), npat, p, i
  real :: thmin, step, thmax
  character(len=16) :: layout
  character(len=256) :: fname

  call get_command_argument(1, layout)
  call get_command_argument(2, fname)
  open(u, file=trim(fname), status='old', action='read')
  x = 0; y = 0; s = 0; npts = 0; has_sigma = 1; npat = 1
  thmin = 0; step = 0; thmax = 0

  select case (trim(layout))
  case ('2')
    call format2()
  case ('3')
    call format3()
  case ('4')
    call format4()
  case ('5')
    call format5()
  case ('6')
    call format6()
  case ('7')
    call format7()
  case ('8')
    call format8()
  case ('10')
    call format10()
  case ('51')
    call format51()
  case ('52')
    call format52()
  case ('53')
    call format53()
  case ('54')
    call format54()
  case ('55')
    call format55()
  case ('57')
    call format57()
  case ('gsas')
    call gsas()
  case default
    stop 'unknown layout'
  end select
  close(u)

  write(*, '(a,1x,i0)') 'patterns', npat
  do p = 1, npat
    write(*, '(a,3(1x,i0))') 'pattern', p, npts(p), has_sigma(p)
    do i = 1, npts(p)
      write(*, '(a,1x,i0,3(1x,es16.8))') 'point', i, x(i, p), y(i, p), s(i, p)
    end do
  end do

contains

  ! X(i) = start + (i - 1)·step for pattern p.
  subroutine grid_x(p, n)
    integer, intent(in) :: p, n
    integer :: k
    do k = 1, n
      x(k, p) = thmin + real(k - 1) * step
    end do
  end subroutine

  ! The point count of a start, step, end grid.
  integer function grid_count(extra)
    real, intent(in) :: extra
    grid_count = int((thmax - thmin) / step + extra)
    if (grid_count > mx) stop 'grid too large'
  end function

  real function sqrt_sigma(v)
    real, intent(in) :: v
    sqrt_sigma = sqrt(abs(v))
    if (sqrt_sigma <= small) sqrt_sigma = 1.0
  end function

  ! Counter-weighted counts: zero counts and counter numbers become 1, σ = √(|Y|·f/c).
  subroutine counters(n, c, f, strict)
    integer, intent(in) :: n
    real, intent(inout) :: c(:)
    real, intent(in) :: f
    logical, intent(in) :: strict
    integer :: k
    do k = 1, n
      if (strict) then
        if (y(k, 1) < eps) y(k, 1) = 1.0
        if (c(k) < eps) c(k) = 1.0
      else
        if (y(k, 1) <= small) y(k, 1) = 1.0
        if (c(k) <= small) c(k) = 1.0
      end if
      s(k, 1) = sqrt(abs(y(k, 1)) * f / c(k))
    end do
  end subroutine

  ! Format 2: the grid line among the first 15 lines, then the counts in free format.
  subroutine format2()
    character(len=132) :: line
    integer :: k, ios, n
    do k = 1, 15
      read(u, '(a)') line
      if (len_trim(line) == 0) cycle
      read(line, *, iostat=ios) thmin, step, thmax
      if (ios == 0) exit
    end do
    n = grid_count(1.5)
    read(u, *) (y(k, 1), k = 1, n)
    call grid_x(1, n)
    do k = 1, n
      s(k, 1) = sqrt_sigma(y(k, 1))
    end do
    npts(1) = n
  end subroutine

  ! Format 3: the grid line, then ten (counter number, count) pairs per line.
  subroutine format3()
    real :: c(mx)
    integer :: k, n
    read(u, *) thmin, step, thmax
    n = grid_count(1.5)
    read(u, '(10(F2.0,F6.0))') (c(k), y(k, 1), k = 1, n)
    call grid_x(1, n)
    call counters(n, c, 1.0, .false.)
    npts(1) = n
  end subroutine

  ! Format 4: five header lines (start and step in line 4, count in line 5), then ten
  ! (counter number, count) pairs of 2 + 8 columns per line.
  subroutine format4()
    character(len=132) :: line
    real :: v(12), c(mx)
    integer :: k, n
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, '(F13.0,F9.0,1X,10(F8.3,1X))') v
    thmin = v(3)
    step = v(9)
    read(u, '(I4)') n
    read(u, '(10(F2.0,F8.0))') (c(k), y(k, 1), k = 1, n)
    call grid_x(1, n)
    call counters(n, c, 1.0, .false.)
    npts(1) = n
  end subroutine

  ! Format 5: the grid line, then pairs of lines: ten counts (F8.0), ten σ (F8.1).
  subroutine format5()
    real :: yy(10), ss(10)
    integer :: n, k, j, i
    read(u, *) thmin, step, thmax
    n = grid_count(1.5)
    k = 0
    do while (k < n)
      read(u, '(10F8.0)') yy
      read(u, '(10F8.1)') ss
      do j = 1, min(10, n - k)
        i = k + j
        y(i, 1) = yy(j)
        if (y(i, 1) < small .and. i > 1) y(i, 1) = y(i - 1, 1)
        s(i, 1) = ss(j)
        if (s(i, 1) < small) s(i, 1) = 1.0
      end do
      k = k + 10
    end do
    call grid_x(1, n)
    npts(1) = n
  end subroutine

  ! Format 6: title, two lines, the fixed line of count, sigma switch and monitors, the grid
  ! (3F10.0), the counts and, with the switch set, the σ (both free format).
  subroutine format6()
    character(len=256) :: line
    integer :: count, switch, n, k
    real :: r1, r2, m1, m2, f
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, '(I6,1X,2F10.3,I5,2F10.1)') count, r1, r2, switch, m1, m2
    read(u, '(3F10.0)') thmin, step, thmax
    n = grid_count(1.5)
    read(u, *) (y(k, 1), k = 1, n)
    if (switch /= 0) then
      read(u, *) (s(k, 1), k = 1, n)
      do k = 1, n
        if (s(k, 1) <= small) s(k, 1) = 1.0
      end do
    else
      f = 1.0
      if (m1 > 1 .and. m2 > 1) f = (m1 / m2)**2
      do k = 1, n
        s(k, 1) = sqrt_sigma(f * y(k, 1))
      end do
    end if
    call grid_x(1, n)
    npts(1) = n
  end subroutine

  ! Format 7: title, step (16X,F8.3), start (F8.3), monitors (2F8.0), then lines of ten
  ! (counter number, count) pairs up to the -1000 marker line; the line before it is not used.
  subroutine format7()
    character(len=256) :: line
    real :: cc(10), yy(10), c(mx), m1, m2, f
    integer :: lines, n, j
    read(u, '(a)') line
    read(u, '(16X,F8.3)') step
    read(u, '(F8.3)') thmin
    read(u, '(2F8.0)') m1, m2
    f = 1.0
    if (m2 >= 1) then
      f = m1 / m2
    else
      m2 = m1
    end if
    lines = 0
    do
      read(u, '(10(F2.0,F6.0))') (cc(j), yy(j), j = 1, 10)
      if (abs(yy(1) + 1000.0) < 0.001) exit
      lines = lines + 1
      c(10 * (lines - 1) + 1:10 * lines) = cc
      y(10 * (lines - 1) + 1:10 * lines, 1) = yy
    end do
    n = 10 * lines - 10
    call grid_x(1, n)
    call counters(n, c, f, .true.)
    npts(1) = n
  end subroutine

  ! Format 8: two text lines, the grid line, then the counts and the σ (10F8.0).
  subroutine format8()
    character(len=256) :: line
    integer :: n, k
    read(u, '(a)') line
    read(u, '(a)') line
    read(u, *) thmin, step, thmax
    n = grid_count(1.005)
    read(u, '(10F8.0)') (y(k, 1), k = 1, n)
    read(u, '(10F8.0)') (s(k, 1), k = 1, n)
    do k = 1, n
      if (s(k, 1) <= small) s(k, 1) = 1.0
    end do
    call grid_x(1, n)
    npts(1) = n
  end subroutine

  ! Format 10: four text lines, the grid line, five (time F6.0, count F10.0) pairs per
  ! line; counts brought to the mean counting time.
  subroutine format10()
    character(len=132) :: line
    real :: t(mx), tbar
    integer :: n, k
    do k = 1, 4
      read(u, '(a)') line
    end do
    read(u, *) thmin, step, thmax
    n = grid_count(1.5)
    read(u, '(5(F6.0,F10.0))') (t(k), y(k, 1), k = 1, n)
    tbar = sum(t(1:n)) / real(n)
    do k = 1, n
      y(k, 1) = tbar * y(k, 1) / t(k)
      s(k, 1) = sqrt_sigma(y(k, 1))
    end do
    call grid_x(1, n)
    npts(1) = n
  end subroutine

  ! The blank-separated words of a line.
  integer function words(line)
    character(len=*), intent(in) :: line
    integer :: k
    logical :: in_word
    words = 0
    in_word = .false.
    do k = 1, len_trim(line)
      if (line(k:k) /= ' ' .and. .not. in_word) words = words + 1
      in_word = line(k:k) /= ' '
    end do
  end function

  ! Format 51: one column of counts per analyser (the first line's words less six); "#"
  ! lines skipped.  No σ.
  subroutine format51()
    character(len=132) :: line
    integer :: na, k, ios, i1, i2, i3, i4, j
    real :: r, tth, v(mp)
    read(u, '(a)') line
    na = words(line) - 6
    rewind(u)
    k = 0
    do
      read(u, '(a)', iostat=ios) line
      if (ios /= 0) exit
      line = adjustl(line)
      if (line(1:1) == '#') cycle
      read(line, *) tth, i1, r, i2, (v(j), j = 1, na), i3, i4
      k = k + 1
      do j = 1, na
        x(k, j) = tth
        y(k, j) = v(j)
      end do
    end do
    npat = na
    npts(1:na) = k
    has_sigma(1:na) = 0
  end subroutine

  ! Format 52: twelve header lines (detector shifts in line 5: 50, or else 20), then
  ! records of 2θ, one count per detector and one more value, up to a lower 2θ.  No σ.
  subroutine format52()
    character(len=400) :: line
    real :: shift(50), tth, prev, cnt(50), extra
    integer :: nd, k, ios, j
    do k = 1, 12
      read(u, '(a)') line
      if (k == 5) then
        nd = 50
        read(line, *, iostat=ios) shift(1:50)
        if (ios /= 0) then
          nd = 20
          read(line, *) shift(1:20)
        end if
      end if
    end do
    k = 0
    prev = -huge(1.0)
    do
      read(u, *, iostat=ios) tth, (cnt(j), j = 1, nd), extra
      if (ios /= 0) exit
      if (k > 0 .and. tth < prev) exit
      k = k + 1
      prev = tth
      do j = 1, nd
        x(k, j) = tth - shift(j)
        y(k, j) = cnt(j)
      end do
    end do
    npat = nd
    npts(1:nd) = k
    has_sigma(1:nd) = 0
  end subroutine

  ! Format 53: seven header lines, then steps of two reads: an integer, a real and the
  ! seven block start angles; the 70 counts.  Detector m of block b at a_b + 2m.  No σ.
  subroutine format53()
    character(len=132) :: line
    real :: r, a(7), cnt(70)
    integer :: k, ios, i1, b, m
    do k = 1, 7
      read(u, '(a)') line
    end do
    k = 0
    do
      read(u, *, iostat=ios) i1, r, a
      if (ios /= 0) exit
      read(u, *, iostat=ios) cnt
      if (ios /= 0) exit
      k = k + 1
      do b = 1, 7
        do m = 0, 9
          x(k, 10 * (b - 1) + m + 1) = a(b) + 2.0 * real(m)
          y(k, 10 * (b - 1) + m + 1) = cnt(10 * (b - 1) + m + 1)
        end do
      end do
    end do
    npat = 70
    npts(1:70) = k
    has_sigma(1:70) = 0
  end subroutine

  ! Format 54: title, six lines, then lines of I3 and eight counts of 9 columns; the start
  ! from the header (400 points: line 7 columns 19-25; 800: after "DETEC. MOVE" in line 6).
  subroutine format54()
    character(len=132) :: line, head(7)
    integer :: lines, ios, num, n, k, at
    real :: v, start
    do k = 1, 7
      read(u, '(a)') head(k)
    end do
    lines = 0
    do
      read(u, '(I3,8F9.0)', iostat=ios) num, y(8 * lines + 1:8 * lines + 8, 1)
      if (ios /= 0) exit
      lines = lines + 1
    end do
    n = 8 * lines
    if (n == 400) then
      step = 0.2
      read(head(7)(19:25), *) v
      start = v + 343.0 - 22300.0
    else
      step = 0.1
      at = index(head(6), 'DETEC. MOVE') + len('DETEC. MOVE')
      read(head(6)(at:at + 7), *) start
    end if
    thmin = 0.01 * start
    call grid_x(1, n)
    do k = 1, n
      s(k, 1) = sqrt_sigma(y(k, 1))
    end do
    npts(1) = n
  end subroutine

  ! Format 55: lines up to one beginning with "FILE", six more, then records of 2θ in
  ! centidegrees, three integers and the count.
  subroutine format55()
    character(len=132) :: line
    integer :: k, ios, i1, i2, i3
    real :: a, c
    do
      read(u, '(a)') line
      if (line(1:4) == 'FILE') exit
    end do
    do k = 1, 6
      read(u, '(a)') line
    end do
    k = 0
    do
      read(u, *, iostat=ios) a, i1, i2, i3, c
      if (ios /= 0) exit
      k = k + 1
      x(k, 1) = 0.01 * a
      y(k, 1) = c
      s(k, 1) = sqrt_sigma(c)
    end do
    npts(1) = k
  end subroutine

  ! Format 57: scans started by "FILE" lines; a Q scan (type 0) in fixed columns
  ! (3F7.3, F6.0, F7.0) along the first axis leaving the centre, counts brought to the mean
  ! monitor; 2θ (1) and omega (2) scans of four integers and the count.
  subroutine format57()
    character(len=132) :: line
    integer :: ios, n, typ, colon, k, ia(4), axis, c
    real :: r(4), centre(3), q(3), mon(mx), cnt, msum, mbar, d(3)
    npat = 0
    do
      read(u, '(a)', iostat=ios) line
      if (ios /= 0) exit
      if (line(1:4) /= 'FILE') cycle
      npat = npat + 1
      read(u, '(a)') line
      read(u, *) n
      read(u, '(a)') line
      read(u, '(a)') line
      colon = index(line, ':')
      typ = 0
      read(line(colon + 1:), *, iostat=ios) typ
      if (ios /= 0) typ = 0
      read(u, '(a)') line
      read(u, '(a)') line
      read(u, *) r, centre
      msum = 0
      axis = 0
      do k = 1, n
        if (typ == 0) then
          read(u, '(3F7.3,F6.0,F7.0)') q, cnt, mon(k)
          if (k == 1) then
            d = abs(centre - q)
            do c = 3, 1, -1
              if (d(c) > 0.01) axis = c
            end do
          end if
          x(k, npat) = q(axis)
          msum = msum + mon(k)
        else
          read(u, *) ia, cnt
          x(k, npat) = 0.01 * real(ia(typ))
        end if
        y(k, npat) = cnt
        s(k, npat) = sqrt_sigma(cnt)
      end do
      if (typ == 0 .and. msum > 0) then
        mbar = msum / real(n)
        do k = 1, n
          y(k, npat) = mbar * y(k, npat) / mon(k)
          s(k, npat) = mbar * s(k, npat) / mon(k)
        end do
      end if
      npts(npat) = n
    end do
  end subroutine

  ! GSAS STD (ten (counter number, count) pairs of 2 + 6 columns) and ESD (five
  ! (count, σ) pairs of 8 + 8 columns) banks, constant wavelength (centidegrees).
  subroutine gsas()
    character(len=128) :: line
    character(len=80) :: bintyp
    character(len=5) :: dtype
    integer :: ios, bank, nchan, nrec, k
    real :: bcoef(4), c(mx)
    npat = 0
    do
      read(u, '(a)', iostat=ios) line
      if (ios /= 0) exit
      if (line(1:4) /= 'BANK') cycle
      npat = npat + 1
      read(line(5:), *, iostat=ios) bank, nchan, nrec, bintyp, bcoef, dtype
      if (ios /= 0) then
        read(line(5:), *) bank, nchan, nrec, bintyp, bcoef
        dtype = 'STD'
      end if
      thmin = bcoef(1) / 100.0
      step = bcoef(2) / 100.0
      select case (trim(dtype))
      case ('STD')
        read(u, '(10(F2.0,F6.0))') (c(k), y(k, npat), k = 1, nchan)
        do k = 1, nchan
          if (y(k, npat) < small) y(k, npat) = 1.0
          if (c(k) < small) c(k) = 1.0
          s(k, npat) = sqrt(abs(y(k, npat) / c(k)))
        end do
      case ('ESD')
        read(u, '(10F8.0)') (y(k, npat), s(k, npat), k = 1, nchan)
        do k = 1, nchan
          if (s(k, npat) <= small) s(k, npat) = 1.0
        end do
      case default
        stop 'bank type not in this reference'
      end select
      call grid_x(npat, nchan)
      npts(npat) = nchan
    end do
  end subroutine

end program
