! Reference tables for the plotting program's settings file, from gfortran:
!   decimals.txt  the shortest-text rule of the number formatting on REAL(4) values
!                 (bit pattern, text)
!   values.txt    list-directed reads of value lines (line, status, values read)
!   edits.txt     the edit descriptors of the settings writer (descriptor, value, text)
program plotvue_fortran_reference
  implicit none
  integer :: k, seed, bits
  real :: x
  character(len=64) :: text
  open(10, file='decimals.txt', status='replace')
  seed = 12345
  do k = 1, 200
    if (k <= 20) then
      x = fixed_value(k)
    else
      seed = mod(1103515245 * seed + 12345, 2147483647)
      if (seed < 0) seed = -seed
      x = real(mod(seed, 2000000) - 1000000) / 10.0**mod(k, 7)
    end if
    call transf_variable_text_formate(x, text)
    bits = transfer(x, bits)
    write(10, '(i12,1x,a)') bits, trim(text)
  end do
  close(10)
  call value_lines()
  call edit_lines()
contains
  real function fixed_value(k)
    integer, intent(in) :: k
    real, parameter :: v(20) = [15.0, -3.0, 0.5, 0.05, 1.5, 12.34, 1.05, 0.0, 100.0, -0.25, &
        0.125, 3.0, 2.0, 1.5406, 0.7093, 0.02, 1.0e-4, 8388607.0, -2147483.0, 0.999999]
    fixed_value = v(k)
  end function

  subroutine determ_format(x, nd, nmax)
    real, intent(in) :: x
    integer, intent(out) :: nd
    integer, intent(in) :: nmax
    real(kind=10) :: f
    real :: p
    integer :: kk, i, zeros
    character(len=16) :: txt
    character(len=8) :: fmt
    f = abs(real(x, 10)) - aint(abs(real(x, 10)))
    p = real(f * 10.0_10**nmax, 4)
    kk = nint(p)
    if (kk == 0) then
      nd = 0
      return
    end if
    write(fmt, '(a,i1,a)') '(i', nmax, ')'
    write(txt, fmt) kk
    zeros = 0
    do i = nmax, 1, -1
      if (txt(i:i) /= '0') exit
      zeros = zeros + 1
    end do
    nd = nmax - zeros
  end subroutine

  subroutine format_ecriture(x, nd, form)
    real, intent(in) :: x
    integer, intent(in) :: nd
    character(len=*), intent(out) :: form
    character(len=16) :: txt
    character(len=10) :: fmt
    integer :: w
    if (nd == 0) then
      write(txt, '(i16)') int(x)
      txt = adjustl(txt)
      w = len_trim(txt)
      if (w <= 9) then
        write(form, '(a,i1,a)') '(I', w, ')'
      else
        write(form, '(a,i2,a)') '(I', w, ')'
      end if
    else
      write(fmt, '(a,i1,a)') '(F16.', nd, ')'
      write(txt, fmt) x
      txt = adjustl(txt)
      w = len_trim(txt)
      if (w <= 9) then
        write(form, '(a,i1,a,i1,a)') '(F', w, '.', nd, ')'
      else
        write(form, '(a,i2,a,i1,a)') '(F', w, '.', nd, ')'
      end if
    end if
  end subroutine

  subroutine transf_variable_text_formate(x, text)
    real, intent(in) :: x
    character(len=*), intent(out) :: text
    integer :: nd
    character(len=16) :: form
    call determ_format(x, nd, 8)
    call format_ecriture(x, nd, form)
    if (form(2:2) == 'I') then
      write(text, form) int(x)
    else
      write(text, form) x
    end if
  end subroutine

  subroutine value_lines()
    character(len=40), parameter :: lines(14) = [character(len=40) :: &
      '0.1 0.1 0.8 0.8', '0.1,0.1, 0.8 ,0.8', '  0.1  0.2', '1.5406 1.54433 0.5 0 /', &
      '1.5406 / 7 7', '3*0.5 1', ', 2.5 3 4', '''a b'' 2 3 4', 'Y', '0.1 abc 0.3 0.4', &
      '1.0e-3 2E2 -0.5 +4', ' ', '20', '20 ! comment']
    real :: v(4)
    integer :: k, ier, j
    character(len=40) :: line
    open(11, file='values.txt', status='replace')
    do k = 1, size(lines)
      v = -9.0
      line = lines(k)
      read(line, *, iostat=ier) (v(j), j = 1, 4)
      write(11, '(a,"|",i2,4(1x,es15.7e2))') trim(lines(k)), min(max(ier, -1), 1), v
    end do
    close(11)
  end subroutine

  subroutine edit_lines()
    real, parameter :: r(8) = [0.1, 0.8, 0.02, 2.0, 1.5406, 1.54433, -0.0004, 123.456]
    integer, parameter :: ii(6) = [0, 5, 15, 50000, -3, 123456]
    character(len=5), parameter :: rd(6) = ['F6.3 ', 'F5.2 ', 'F8.5 ', 'F7.4 ', 'F4.1 ', 'F5.1 ']
    character(len=3), parameter :: id(4) = ['I2 ', 'I3 ', 'I4 ', 'I5 ']
    character(len=32) :: txt
    integer :: a, b
    open(12, file='edits.txt', status='replace')
    do a = 1, size(rd)
      do b = 1, size(r)
        write(txt, '(' // trim(rd(a)) // ')') r(b)
        write(12, '(a,1x,i12,1x,"[",a,"]")') trim(rd(a)), transfer(r(b), b), trim(txt)
      end do
    end do
    do a = 1, size(id)
      do b = 1, size(ii)
        write(txt, '(' // trim(id(a)) // ')') ii(b)
        write(12, '(a,1x,i12,1x,"[",a,"]")') trim(id(a)), ii(b), trim(txt)
      end do
    end do
    close(12)
  end subroutine
end program
