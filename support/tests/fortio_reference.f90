! Reference table of the Fortran I/O layer, printed by gfortran.
!
! Built and run by tools/fortio_make_reference.sh; writes
!   output_cases.txt: type|values|format|record|record|...|
!                     S<type>|values|format|status|record|...|   (outcome checked)
!                     W<n>|values|format|status|[text]|          (internal write, length n)
!   input_cases.txt:  signature|format|records|status|value|value|...|
!   input_blank_cases.txt: items|format|records|status|value|value|...|
!                     read with blank='zero'; items: I (integer) and F (REAL(4))
!                     in list order
! Reals are given by their bit patterns (hexadecimal), so the C++ side uses
! exactly the values gfortran printed or read. Records of input cases are
! separated by '~'. Output records are read back from a scratch file, so their
! trailing blanks are kept.
module refio
  implicit none
  integer :: uo, ui
contains
  subroutine emit(su, typ, vals, fmt)
    integer, intent(in) :: su
    character(len=*), intent(in) :: typ, vals, fmt
    character(len=2000) :: buf
    character(len=:), allocatable :: line
    integer :: n, ios
    rewind(su)
    line = typ // '|' // vals // '|' // fmt // '|'
    do
      read(su, '(a)', advance='no', size=n, iostat=ios) buf
      if (is_iostat_end(ios)) exit
      line = line // buf(1:n) // '|'
    end do
    close(su)
    write(uo, '(a)') line
  end subroutine

  function status_text(ios) result(t)
    integer, intent(in) :: ios
    character(len=3) :: t
    if (ios == 0) then
      t = 'ok'
    else if (is_iostat_end(ios)) then
      t = 'end'
    else if (is_iostat_eor(ios)) then
      t = 'eor'
    else
      t = 'err'
    end if
  end function

  ! A write whose outcome is part of the case: the status, then the records
  ! (none when the statement failed).
  subroutine emit_stat(su, typ, vals, fmt, ios)
    integer, intent(in) :: su, ios
    character(len=*), intent(in) :: typ, vals, fmt
    character(len=2000) :: buf
    character(len=:), allocatable :: line
    integer :: n, rs
    rewind(su)
    line = 'S' // typ // '|' // vals // '|' // fmt // '|' // trim(status_text(ios)) // '|'
    do
      read(su, '(a)', advance='no', size=n, iostat=rs) buf
      if (is_iostat_end(rs)) exit
      if (ios == 0) line = line // buf(1:n) // '|'
    end do
    close(su)
    write(uo, '(a)') line
  end subroutine
  subroutine s_i4(i, fmt)
    integer(4), intent(in) :: i
    character(len=*), intent(in) :: fmt
    integer :: su, ios
    open(newunit=su, status='scratch')
    write(su, fmt, iostat=ios) i
    call emit_stat(su, 'I4', itxt(int(i, 8)), fmt, ios)
  end subroutine
  subroutine s_r4(x, fmt)
    real(4), intent(in) :: x
    character(len=*), intent(in) :: fmt
    integer :: su, ios
    open(newunit=su, status='scratch')
    write(su, fmt, iostat=ios) x
    call emit_stat(su, 'R4', h4(x), fmt, ios)
  end subroutine
  subroutine s_r8(x, fmt)
    real(8), intent(in) :: x
    character(len=*), intent(in) :: fmt
    integer :: su, ios
    open(newunit=su, status='scratch')
    write(su, fmt, iostat=ios) x
    call emit_stat(su, 'R8', h8(x), fmt, ios)
  end subroutine
  subroutine s_l(l, fmt)
    logical, intent(in) :: l
    character(len=*), intent(in) :: fmt
    integer :: su, ios
    open(newunit=su, status='scratch')
    write(su, fmt, iostat=ios) l
    if (l) then
      call emit_stat(su, 'L', 'T', fmt, ios)
    else
      call emit_stat(su, 'L', 'F', fmt, ios)
    end if
  end subroutine
  subroutine s_a(t, fmt)
    character(len=*), intent(in) :: t, fmt
    integer :: su, ios
    open(newunit=su, status='scratch')
    write(su, fmt, iostat=ios) t
    call emit_stat(su, 'A', t, fmt, ios)
  end subroutine
  ! Internal write of integers into a text of length n; the text is shown
  ! only when the write succeeded (after a failure its content is undefined).
  subroutine w_vi(n, v, fmt)
    integer, intent(in) :: n, v(:)
    character(len=*), intent(in) :: fmt
    character(len=n) :: c
    character(len=:), allocatable :: t, line
    character(len=8) :: sig
    integer :: ios, k
    c = repeat('?', n)
    write(c, fmt, iostat=ios) v
    t = ''
    do k = 1, size(v)
      if (k > 1) t = t // ','
      t = t // itxt(int(v(k), 8))
    end do
    write(sig, '(a,i0)') 'W', n
    line = trim(sig) // '|' // t // '|' // fmt // '|' // trim(status_text(ios)) // '|'
    if (ios == 0) line = line // '[' // c // ']|'
    write(uo, '(a)') line
  end subroutine

  function h4(x) result(t)
    real(4), intent(in) :: x
    character(len=8) :: t
    write(t, '(z8.8)') transfer(x, 0)
  end function
  function h8(x) result(t)
    real(8), intent(in) :: x
    character(len=16) :: t
    write(t, '(z16.16)') transfer(x, 0_8)
  end function
  function itxt(i) result(t)
    integer(8), intent(in) :: i
    character(len=:), allocatable :: t
    character(len=24) :: b
    write(b, '(i0)') i
    t = trim(b)
  end function

  subroutine o_r4(x, fmt)
    real(4), intent(in) :: x
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) x
    else
      write(su, fmt) x
    end if
    call emit(su, 'R4', h4(x), fmt)
  end subroutine
  subroutine o_r8(x, fmt)
    real(8), intent(in) :: x
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) x
    else
      write(su, fmt) x
    end if
    call emit(su, 'R8', h8(x), fmt)
  end subroutine
  subroutine o_i4(i, fmt)
    integer(4), intent(in) :: i
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) i
    else
      write(su, fmt) i
    end if
    call emit(su, 'I4', itxt(int(i, 8)), fmt)
  end subroutine
  subroutine o_i8(i, fmt)
    integer(8), intent(in) :: i
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) i
    else
      write(su, fmt) i
    end if
    call emit(su, 'I8', itxt(i), fmt)
  end subroutine
  subroutine o_i2(i, fmt)
    integer(2), intent(in) :: i
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    write(su, *) i
    call emit(su, 'I2', itxt(int(i, 8)), fmt)
  end subroutine
  subroutine o_i1(i, fmt)
    integer(1), intent(in) :: i
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    write(su, *) i
    call emit(su, 'I1', itxt(int(i, 8)), fmt)
  end subroutine
  subroutine o_l(l, fmt)
    logical, intent(in) :: l
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) l
    else
      write(su, fmt) l
    end if
    if (l) then
      call emit(su, 'L', 'T', fmt)
    else
      call emit(su, 'L', 'F', fmt)
    end if
  end subroutine
  subroutine o_a(s, fmt)
    character(len=*), intent(in) :: s, fmt
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) s
    else
      write(su, fmt) s
    end if
    call emit(su, 'A', s, fmt)
  end subroutine
  subroutine o_none(fmt)
    character(len=*), intent(in) :: fmt
    integer :: su
    open(newunit=su, status='scratch')
    write(su, fmt)
    call emit(su, 'N', '', fmt)
  end subroutine
  subroutine o_vi(v, fmt)
    integer, intent(in) :: v(:)
    character(len=*), intent(in) :: fmt
    character(len=:), allocatable :: t
    integer :: su, k
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) v
    else
      write(su, fmt) v
    end if
    t = ''
    do k = 1, size(v)
      if (k > 1) t = t // ','
      t = t // itxt(int(v(k), 8))
    end do
    call emit(su, 'VI', t, fmt)
  end subroutine
  subroutine o_vr4(v, fmt)
    real(4), intent(in) :: v(:)
    character(len=*), intent(in) :: fmt
    character(len=:), allocatable :: t
    integer :: su, k
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) v
    else
      write(su, fmt) v
    end if
    t = ''
    do k = 1, size(v)
      if (k > 1) t = t // ','
      t = t // h4(v(k))
    end do
    call emit(su, 'VR4', t, fmt)
  end subroutine
  ! A mixed list: text(5), integer, REAL(4), REAL(8), logical.
  subroutine o_mix(fmt)
    character(len=*), intent(in) :: fmt
    character(len=5) :: s = 'Fe3+ '
    integer :: i = -17
    real(4) :: x = 2.75
    real(8) :: y = -1234.5678d0
    logical :: l = .true.
    integer :: su
    open(newunit=su, status='scratch')
    if (fmt == '*') then
      write(su, *) s, i, x, y, l
    else
      write(su, fmt) s, i, x, y, l
    end if
    call emit(su, 'MIX', '', fmt)
  end subroutine
end module refio

program fortio_reference
  use refio
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer :: k, j
  real(4) :: r4v(34)
  real(8) :: r8v(22)
  integer :: i4v(14)
  character(len=12) :: rf(46), r8f(16), if4(15)

  open(newunit=uo, file='output_cases.txt', status='replace')
  open(newunit=ui, file='input_cases.txt', status='replace')

  r4v = [0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 0.125, 0.375, 2.5, 0.05, 0.95, 0.995, 9.995, 99.5, &
         1234.5678, 123456.7, 1.0e-5, 1.5e-10, 3.14159265, -2.71828, 1.0e10, 9.9999e9, &
         1.0e35, 1.0e-35, 999.9996, 0.099996, huge(1.0), tiny(1.0), 1.0e-40, 0.0999999, &
         -0.04, 5.0e-5, 65536.0, -99999.0]
  rf = [character(len=12) :: '(F10.5)', '(F8.3)', '(F6.2)', '(F5.0)', '(F4.1)', '(F3.1)', '(F2.1)', &
        '(F1.0)', '(F20.15)', '(F0.3)', '(F0.0)', '(E12.4)', '(E10.3)', '(E9.3)', '(E8.3)', &
        '(E15.4E3)', '(E12.4E1)', '(1PE12.4)', '(2PE12.4)', '(-1PE12.4)', '(1PF10.3)', &
        '(-2PF10.3)', '(ES12.4)', '(ES10.3E3)', '(EN12.3)', '(EN9.2)', '(D12.4)', '(G12.4)', &
        '(G10.3)', '(G14.6)', '(G12.4E3)', '(G8.2)', '(1PG12.4)', '(SP,F8.3)', '(SP,E12.4)', &
        '(SP,G12.4)', '(SS,F8.3)', '(E12.1)', '(F12.8)', '(G5.1)', '(ES9.2)', '(2PF10.3)', &
        '(3PE13.4)', '(G13.6E2)', '(F7.0)', '*']
  do k = 1, size(r4v)
    do j = 1, size(rf)
      call o_r4(r4v(k), trim(rf(j)))
    end do
  end do
  call o_r4(ieee_value(1.0, ieee_positive_inf), '(F8.3)')
  call o_r4(ieee_value(1.0, ieee_negative_inf), '(F8.3)')
  call o_r4(ieee_value(1.0, ieee_positive_inf), '(F3.0)')
  call o_r4(ieee_value(1.0, ieee_negative_inf), '(F3.0)')
  call o_r4(ieee_value(1.0, ieee_positive_inf), '(F2.0)')
  call o_r4(ieee_value(1.0, ieee_positive_inf), '(E12.4)')
  call o_r4(ieee_value(1.0, ieee_negative_inf), '(G12.4)')
  call o_r4(ieee_value(1.0, ieee_positive_inf), '(SP,F9.2)')
  call o_r4(ieee_value(1.0, ieee_quiet_nan), '(F8.3)')
  call o_r4(ieee_value(1.0, ieee_quiet_nan), '(F2.0)')
  call o_r4(ieee_value(1.0, ieee_quiet_nan), '(E12.4)')
  call o_r4(ieee_value(1.0, ieee_positive_inf), '*')
  call o_r4(ieee_value(1.0, ieee_quiet_nan), '*')

  r8v = [0.0d0, -0.0d0, 1.0d0, 0.1d0, 0.125d0, 2.5d0, 1.0d0/3.0d0, -2.0d0/3.0d0, 1.0d100, 1.0d-300, &
         123456789.123456789d0, 0.05d0, 9.999999999d0, 1.0d10, 1.0d-5, 99.95d0, 1.0d300, &
         2.0d0**(-1074), 0.5d0, 1.0d17, 7.0d-3, -0.0005d0]
  r8f = [character(len=12) :: '(F10.5)', '(F20.15)', '(F25.17)', '(E12.4)', '(E25.17)', '(E12.4E3)', &
         '(1PE23.15)', '(ES14.6)', '(EN14.5)', '(D24.16)', '(G12.4)', '(G25.16)', '(F8.3)', &
         '(E9.2)', '(F0.5)', '*']
  do k = 1, size(r8v)
    do j = 1, size(r8f)
      call o_r8(r8v(k), trim(r8f(j)))
    end do
  end do

  i4v = [0, 1, -1, 7, 42, -42, 999, 1000, -999, 12345, 2147483647, -2147483647 - 1, 100, -5]
  if4 = [character(len=12) :: '(I1)', '(I2)', '(I3)', '(I5)', '(I12)', '(I0)', '(I5.3)', '(I5.0)', &
         '(I3.3)', '(I4.3)', '(SP,I5)', '(SP,I5.0)', '(G8.3)', '(I11)', '*']
  do k = 1, size(i4v)
    do j = 1, size(if4)
      call o_i4(i4v(k), trim(if4(j)))
    end do
  end do
  call o_i8(9223372036854775807_8, '(I20)')
  call o_i8(9223372036854775807_8, '(I18)')
  call o_i8(-9223372036854775807_8 - 1, '(I0)')
  call o_i8(-9223372036854775807_8 - 1, '*')
  call o_i8(5_8, '*')
  call o_i2(-7_2, '*')
  call o_i1(3_1, '*')

  call o_l(.true., '(L1)')
  call o_l(.false., '(L5)')
  call o_l(.true., '(G3.1)')
  call o_l(.true., '(SP,L2)')
  call o_l(.false., '*')

  call o_a('abc', '(A)')
  call o_a('abc', '(A1)')
  call o_a('abc', '(A3)')
  call o_a('abc', '(A5)')
  call o_a('abc  ', '(A)')
  call o_a('abc  ', '(A7)')
  call o_a('abcdefgh', '(A10)')
  call o_a('abcdefgh', '(A4)')
  call o_a('abc', '(G6.1)')
  call o_a('', '(A)')
  call o_a('', '(A3)')
  call o_a('abc', '*')
  call o_a('abc', '(2X,A,T2,A)')
  call o_a('x', '(A,5X)')
  call o_a('x', '(A,5X,"!")')
  call o_a('x', '(A,T20)')
  call o_a('abcdef', '(A,TL3,"XY")')
  call o_a('abcdef', '(A,T3,"XY")')
  call o_a('abcdef', '(A,TL10,"XY")')
  call o_a('ab', '(T5,A,T1,A)')
  call o_a('ab', '(TR3,A,/,1X,A)')
  call o_a('ab', '(A,:,"never")')
  call o_a('ab', '(A,"lit",I3,"after")')
  call o_a('ab', '(''it''''s'',A,"say ""hi""")')
  call o_a('ab', '(5Hhello,A)')
  call o_a('ab', '(A,$)')

  call o_none('()')
  call o_none('(/)')
  call o_none('(''x''//''y'')')
  call o_none('(2/)')
  call o_none('(''only'')')
  call o_none('(3(''ab''))')
  call o_none('(''a'',I3,''b'')')

  call o_vi([1, 2, 3, 4, 5, 6, 7], '(3I3)')
  call o_vi([1, 2, 3, 4, 5, 6, 7], '(I3,2(I2,"x"))')
  call o_vi([1, 2, 3, 4, 5, 6, 7], '(I2,(I3,I4))')
  call o_vi([1, 2, 3, 4, 5, 6, 7], '(I2,2(I3,(I4)))')
  call o_vi([1, 2, 3, 4, 5, 6, 7], '("x",2(I2,:,","))')
  call o_vi([1, 2, 3], '(I3,:,"next")')
  call o_vi([1], '(I3,:,"next")')
  call o_vi([1], '(I3," a",I3," b")')
  call o_vi([1, 2, 3], '(2(I3,/))')
  call o_vi([1, 2, 3], '(I5,T2,I1,T10,I2)')
  call o_vi([1, 2, 3], '(2(1X,I2),3X)')
  call o_vi([12, 345, 6789], '(3I3)')
  call o_vi([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13], '(4(I3,","),/)')
  call o_vi([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26], '*')
  call o_vi([-5, 6], '(SP,I3,SS,I3)')
  call o_vi([1, 2, 3, 4], '(2I3/)')
  call o_vr4([1.0, 2.5, -3.25, 0.1, 1.0e5, 7.0, 8.0], '(3F10.5)')
  call o_vr4([1.0, 2.5, -3.25, 0.1, 1.0e5, 7.0, 8.0], '(1P,3E14.5)')
  call o_vr4([1.0, 2.5, -3.25, 0.1], '(1PE12.4,F8.3,0PE12.4,F8.3)')
  call o_vr4([1.0, 2.5, -3.25, 0.1], '(2PF8.3,(F8.3))')
  call o_vr4([1.0, 2.5, -3.25, 0.1], '*')
  call o_vr4([1.0, 2.5, -3.25, 0.1], '(F6.2,1X,F6.2)')

  call o_mix('(A,I4,F8.3,E12.4,L2)')
  call o_mix('(A3,"!",I2,"!",2X,F6.1,G12.3,L1)')
  call o_mix('(A,I4,/,F8.3,T3,E12.4,TL4,L2)')
  call o_mix('(A,1X,I5.4,1X,ES11.3,1X,F0.2,1X,L1)')
  call o_mix('(A8,I1,F4.1,F4.1,L3)')
  call o_mix('*')

  ! Errors against asterisks: a field too narrow for its value is filled
  ! with asterisks; a descriptor that cannot be obeyed is an error.
  call s_i4(1, '(I3.5)')
  call s_i4(1, '(I2.3)')
  call s_i4(12345, '(I3.4)')
  call s_i4(1, '(I0.5)')
  call s_i4(-1, '(I5.5)')
  call s_i4(1000, '(I3.3)')
  call s_i4(1, '(I3.3)')
  call s_i4(0, '(I3.0)')
  call s_i4(0, '(I1.1)')
  call s_i4(1, '(G3)')
  call s_i4(12345, '(G3)')
  call s_i4(-1234, '(G5)')
  call s_i4(12345, '(G3.1)')
  call s_i4(7, '(G3.5)')
  call s_i4(100, '(G2.1)')
  call s_i4(7, '(G3.0)')
  call s_r4(2.5, '(G5)')
  call s_r4(2.5, '(G10.0)')
  call s_r4(0.0, '(G10.0)')
  call s_r4(0.0, '(G10.1)')
  call s_r4(2.5, '(E10.0)')
  call s_r4(2.5, '(D10.0)')
  call s_r4(2.5, '(1PE10.0)')
  call s_r4(2.5, '(2PE10.0)')
  call s_r4(2.5, '(-1PE10.2)')
  call s_r4(2.5, '(-2PE10.2)')
  call s_r4(2.5, '(3PE10.2)')
  call s_r4(2.5, '(4PE10.2)')
  call s_r4(2.5, '(-2PG10.2)')
  call s_r4(1.0e10, '(-2PG10.2)')
  call s_r4(1.0e-5, '(4PG10.2)')
  call s_r4(2.5, '(ES10.0)')
  call s_r4(2.5, '(EN10.0)')
  call s_r4(ieee_value(1.0, ieee_positive_inf), '(E10.0)')
  call s_r4(123456.0, '(E5.2)')
  call s_r8(2.5d0, '(E10.0)')
  call s_r8(2.5d0, '(1PD12.0)')
  call s_l(.true., '(G3)')
  call s_l(.true., '(G3.0)')
  call s_a('abcd', '(G3)')
  call s_a('abcd', '(G3.0)')
  ! Internal writes: a record longer than the text is end-of-record, a
  ! second record end-of-file.
  call w_vi(6, [1, 2], '(I3,I3)')
  call w_vi(6, [1, 2], '(I3,I4)')
  call w_vi(6, [1], '(I6)')
  call w_vi(6, [1], '(I7)')
  call w_vi(6, [1, 2], '(I3/I3)')
  call w_vi(6, [1], '(I3,/)')
  call w_vi(6, [1], '(I3,5X)')
  call w_vi(6, [1], '(I3,T7)')
  call w_vi(6, [1, 2], '(I3,T6,I2)')
  call w_vi(6, [1, 2], '(I3,7X,I1)')
  call w_vi(6, [1], '(T4,I3)')
  call w_vi(6, [1], '(I3,T9,"")')
  call w_vi(1, [5], '(I1)')

  call inputs()
  close(uo)
  close(ui)
  call blank_zero_inputs()
contains
  ! ---- input cases -------------------------------------------------------------
  subroutine put_records(su, recs)
    integer, intent(in) :: su
    character(len=*), intent(in) :: recs
    integer :: p, q
    p = 1
    do
      q = index(recs(p:), '~')
      if (q == 0) then
        if (len(recs) >= p) write(su, '(a)') recs(p:)
        if (len(recs) < p) write(su, '(a)') ''
        exit
      end if
      write(su, '(a)') recs(p:p + q - 2)
      p = p + q
    end do
    rewind(su)
  end subroutine

  function status_of(ios) result(t)
    integer, intent(in) :: ios
    character(len=3) :: t
    if (ios == 0) then
      t = 'ok'
    else if (is_iostat_end(ios)) then
      t = 'end'
    else
      t = 'err'
    end if
  end function

  subroutine i_int(n, fmt, recs)
    integer, intent(in) :: n
    character(len=*), intent(in) :: fmt, recs
    integer :: v(n), su, ios, k
    character(len=:), allocatable :: line
    character(len=8) :: sig
    v = -99
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) v
    else
      read(su, fmt, iostat=ios) v
    end if
    close(su)
    write(sig, '(a,i0)') 'I', n
    line = trim(sig) // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    do k = 1, n
      line = line // itxt(int(v(k), 8)) // '|'
    end do
    write(ui, '(a)') line
  end subroutine

  subroutine i_r4(n, fmt, recs)
    integer, intent(in) :: n
    character(len=*), intent(in) :: fmt, recs
    real(4) :: v(n)
    integer :: su, ios, k
    character(len=:), allocatable :: line
    character(len=8) :: sig
    v = -99.0
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) v
    else
      read(su, fmt, iostat=ios) v
    end if
    close(su)
    write(sig, '(a,i0)') 'R4x', n
    line = trim(sig) // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    do k = 1, n
      line = line // h4(v(k)) // '|'
    end do
    write(ui, '(a)') line
  end subroutine

  subroutine i_r8(n, fmt, recs)
    integer, intent(in) :: n
    character(len=*), intent(in) :: fmt, recs
    real(8) :: v(n)
    integer :: su, ios, k
    character(len=:), allocatable :: line
    character(len=8) :: sig
    v = -99.0d0
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) v
    else
      read(su, fmt, iostat=ios) v
    end if
    close(su)
    write(sig, '(a,i0)') 'R8x', n
    line = trim(sig) // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    do k = 1, n
      line = line // h8(v(k)) // '|'
    end do
    write(ui, '(a)') line
  end subroutine

  subroutine i_a5(n, fmt, recs)
    integer, intent(in) :: n
    character(len=*), intent(in) :: fmt, recs
    character(len=5) :: v(n)
    integer :: su, ios, k
    character(len=:), allocatable :: line
    character(len=8) :: sig
    v = 'zzzzz'
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) v
    else
      read(su, fmt, iostat=ios) v
    end if
    close(su)
    write(sig, '(a,i0)') 'A5x', n
    line = trim(sig) // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    do k = 1, n
      line = line // '[' // v(k) // ']|'
    end do
    write(ui, '(a)') line
  end subroutine

  subroutine i_l(n, fmt, recs)
    integer, intent(in) :: n
    character(len=*), intent(in) :: fmt, recs
    logical :: v(n)
    integer :: su, ios, k
    character(len=:), allocatable :: line
    character(len=8) :: sig
    v = .false.
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) v
    else
      read(su, fmt, iostat=ios) v
    end if
    close(su)
    write(sig, '(a,i0)') 'Lx', n
    line = trim(sig) // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    do k = 1, n
      if (v(k)) then
        line = line // 'T|'
      else
        line = line // 'F|'
      end if
    end do
    write(ui, '(a)') line
  end subroutine

  ! integer, text(2), REAL(4), REAL(4)
  subroutine i_iaff(fmt, recs)
    character(len=*), intent(in) :: fmt, recs
    integer :: i, su, ios
    character(len=2) :: a
    real(4) :: x, y
    i = -99
    a = 'zz'
    x = -99.0
    y = -99.0
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    if (fmt == '*') then
      read(su, *, iostat=ios) i, a, x, y
    else
      read(su, fmt, iostat=ios) i, a, x, y
    end if
    close(su)
    write(ui, '(a)') 'IAFF|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|' // &
      itxt(int(i, 8)) // '|[' // a // ']|' // h4(x) // '|' // h4(y) // '|'
  end subroutine

  subroutine inputs()
    call i_int(1, '(I5)', '   42')
    call i_int(1, '(I5)', ' 4 2 ')
    call i_int(1, '(BZ,I5)', ' 4 2 ')
    call i_int(1, '(BZ,BN,I5)', ' 4 2 ')
    call i_int(1, '(I5)', '     ')
    call i_int(1, '(I5)', '')
    call i_int(1, '(I5)', '12')
    call i_int(1, '(I3)', '-12')
    call i_int(1, '(I3)', '+12')
    call i_int(1, '(I3)', '1.5')
    call i_int(1, '(I2)', 'x1')
    call i_int(1, '(I3)', '1,2')
    call i_int(2, '(I5,I5)', '1,2')
    call i_int(2, '(I5,I3)', ' 1 ,  2')
    call i_int(3, '(3I3)', '1,,3')
    call i_int(1, '(I10)', '2147483647')
    call i_int(1, '(I10)', '2147483648')
    call i_int(1, '(I3)', '- 5')
    call i_int(2, '(I2,I3)', '1234567')
    call i_int(2, '(T3,I2,TL4,I2)', '1234567')
    call i_int(2, '(I1,3X,I1)', '1234567')
    call i_int(2, '(I1,TR2,I2)', '1234567')
    call i_int(2, '(I3/I3)', '  1~  2')
    call i_int(2, '(I3/I3)', '  1')
    call i_int(3, '(2I3)', '  1  2~  3')
    call i_int(3, '(I3)', '1~2~3')
    call i_int(2, '(I3)', '1')
    call i_int(1, '(I3/)', '1~2')
    call i_int(2, '(I2,2X)', '11  22~33')

    call i_r4(1, '(F7.4)', '12345')
    call i_r4(1, '(F7.4)', '1.5')
    call i_r4(1, '(F7.4)', ' 1 2 3 ')
    call i_r4(1, '(BZ,F7.4)', ' 1 2 3 ')
    call i_r4(1, '(F7.2)', '1.5e2')
    call i_r4(1, '(F7.2)', '1.5d2')
    call i_r4(1, '(F7.2)', '1.5E+2')
    call i_r4(1, '(F7.2)', '1.5D-2')
    call i_r4(1, '(F7.2)', '1.5-2')
    call i_r4(1, '(F7.2)', '15+2')
    call i_r4(1, '(F7.2)', '1.5e 2')
    call i_r4(1, '(F7.2)', '  -.5')
    call i_r4(1, '(F7.2)', '       ')
    call i_r4(1, '(F7.2)', '')
    call i_r4(1, '(F7.2)', '-')
    call i_r4(1, '(F7.2)', '.')
    call i_r4(1, '(F7.2)', '1.5e')
    call i_r4(1, '(F7.2)', 'e5')
    call i_r4(1, '(F7.2)', '1.5x')
    call i_r4(1, '(F7.2)', '1.2.3')
    call i_r4(1, '(F5.1)', '1,2')
    call i_r4(1, '(E10.3)', '1.234E-01')
    call i_r4(1, '(E10.3)', '  1234')
    call i_r4(1, '(F10.0)', '0.1')
    call i_r4(1, '(2PF7.2)', '12345')
    call i_r4(1, '(2PF7.2)', '1.5e1')
    call i_r4(1, '(-1PF7.2)', '1.5')
    call i_r4(1, '(F3.1)', '1.2345')
    call i_r4(1, '(F8.3)', '     inf')
    call i_r4(1, '(F9.3)', '-Infinity')
    call i_r4(1, '(D10.3)', '1.5D+03')
    call i_r4(1, '(F20.0)', '3.4028235e38')
    call i_r4(1, '(F20.0)', '1e-50')
    call i_r4(1, '(F20.0)', '0.33333334326744')
    call i_r4(1, '(F20.0)', '1.00000005960464477539')
    call i_r4(1, '(G10.3)', '  12345')
    call i_r4(1, '(ES10.3)', '1.5E2')
    call i_r4(1, '(F6.2)', '1 2.5')
    call i_r4(1, '(F6.2)', '-1 2 5')
    call i_r4(1, '(BZ,F6.2)', '1 2 ')
    call i_r4(2, '(F1.0,F1.0)', '23')
    call i_r4(3, '(3F4.1)', '10.5 2.1')
    call i_r8(1, '(F25.0)', '0.1000000000000000055511151231257827')
    call i_r8(1, '(F25.0)', '0.1')
    call i_r8(1, '(F25.0)', '1.7976931348623157D308')
    call i_r8(1, '(F25.0)', '2.2250738585072014D-308')
    call i_r8(1, '(F25.0)', '4.9E-324')
    call i_r8(1, '(F10.3)', '1234567890')
    call i_r8(1, '(E25.16)', '  -1.2345678901234567E+02')

    call i_a5(1, '(A5)', 'abc')
    call i_a5(1, '(A3)', 'abcdef')
    call i_a5(1, '(A8)', 'abcdefgh')
    call i_a5(1, '(A)', 'abcdefgh')
    call i_a5(1, '(A8)', 'abc')
    call i_a5(2, '(A2,A3)', 'abcdef')
    call i_a5(2, '(A,T2,A)', 'abcdefgh')
    call i_a5(1, '(G7.1)', 'abcdefg')
    call i_a5(1, '(A5)', '')

    call i_l(1, '(L5)', '  .T.')
    call i_l(1, '(L5)', ' true')
    call i_l(1, '(L3)', '.f.')
    call i_l(1, '(L2)', 'Tx')
    call i_l(1, '(L3)', '   ')
    call i_l(1, '(L3)', 'x')

    call i_iaff('(I1,TR1,A2,F1.0,F1.0)', '1 ab23')
    call i_iaff('(I1,TR1,A2,F1.0,F1.0)', '1 ab')
    call i_iaff('(I3,A2,2F5.2)', '  7xy  125 -1.5')

    ! list-directed
    call i_int(3, '*', '1 2 3')
    call i_int(3, '*', '1,2,3')
    call i_int(3, '*', '1 2~3')
    call i_int(3, '*', '1~~~2~3')
    call i_int(3, '*', '1,,3')
    call i_int(3, '*', ',2,3')
    call i_int(3, '*', '1, ,3')
    call i_int(3, '*', '1 , 2 , 3')
    call i_int(3, '*', '1,~2,3')
    call i_int(3, '*', '2*5 7')
    call i_int(3, '*', '3*4')
    call i_int(3, '*', '2* 7')
    call i_int(3, '*', '1 2* ')
    call i_int(3, '*', '1 / 9')
    call i_int(3, '*', '1,2/')
    call i_int(3, '*', '1/')
    call i_int(3, '*', '1 2')
    call i_int(3, '*', '')
    call i_int(3, '*', '1.5 2 3')
    call i_int(3, '*', '1 x 3')
    call i_int(3, '*', '+1 -2 0003')
    call i_int(2, '*', '1 2 3 4~5 6')
    call i_int(3, '*', '	1	2 3')
    call i_int(3, '*', '1,2,3,')
    call i_r4(4, '*', '1.5e3 2d-1 -.5 7')
    call i_r4(3, '*', '1+3 2.5-1 3.')
    call i_r4(3, '*', '0.1, 1e-50, 3.4028235e38')
    call i_r4(3, '*', ' 2*0.25,~ 1.0E0')
    call i_r4(2, '*', 'inf -Infinity')
    call i_r4(2, '*', '1.5 abc')
    call i_r4(2, '*', '1.5q0 2')
    ! a mantissa without digits is no number in list input
    call i_r8(1, '*', '--1')
    call i_r8(1, '*', '+-2')
    call i_r8(1, '*', 'E5')
    call i_r8(1, '*', '-e5')
    call i_r8(1, '*', '+')
    call i_r8(1, '*', '-')
    call i_r8(1, '*', 'e')
    call i_r8(1, '*', '1E')
    call i_r8(1, '*', '1e+')
    call i_r8(1, '*', '1e5e')
    call i_r8(3, '*', '1.5 --1 2')
    call i_r8(2, '*', '-1+2 +.5-1')
    call i_r4(2, '*', '2 E5')
    call i_r4(1, '(F7.2)', '--1')
    call i_r4(1, '(F7.2)', '+-2')
    call i_r8(3, '*', '0.1 0.2 0.3')
    call i_r8(2, '*', '1.0000000000000002 2.2250738585072014D-308')
    call i_r8(3, '*', '1 2*')
    call i_a5(3, '*', '''it''''s'' abc, "q"')
    call i_a5(3, '*', 'abcdefgh xy z')
    call i_a5(2, '*', '''a b'', ''c')
    call i_a5(2, '*', '''ab~cd'' e')
    call i_a5(2, '*', '2*xy')
    call i_a5(2, '*', 'a,b')
    call i_a5(2, '*', '"say ""x""" y')
    call i_l(3, '*', '.true. F t')
    call i_l(3, '*', '.F. T. tx')
    call i_l(2, '*', 'T 5')
    call i_iaff('*', '3 ab 1.5 2')
    call i_iaff('*', '3,''cd'',2*0.5')
    call i_iaff('*', '3 ab~1.5~2')
    ! A record end is a blank: a comma that follows it is the same separator.
    call i_int(3, '*', '1~,2~3')
    call i_int(3, '*', '1~,,3')
    call i_int(3, '*', '2*1~,3')
    call i_int(3, '*', '1~~,2~3')
    call i_int(3, '*', '1 ~ ,2,3')
    call i_int(3, '*', '1,~,3')
    call i_int(3, '*', '1~, ,3')
    call i_int(3, '*', '1~,~2,3')
    call i_int(3, '*', '2*~,3')
    call i_int(3, '*', '1 2*~,3')
    call i_int(3, '*', ',2~,3')
    call i_int(3, '*', '1~,/')
    call i_int(3, '*', '1~,')
    call i_r4(3, '*', '1.5~,2.5~,3.5')
    call i_a5(2, '*', '''ab''~, ''cd''')
    call i_a5(2, '*', 'ab~,cd')
    call i_iaff('*', '3 ''ab''~, 2.5, 4')
    call i_iaff('*', '3,''ab''~,2.5~,4')
    ! repeat counts
    call i_int(3, '*', '99999999999*1')
    call i_int(3, '*', '99999999999999999999*1')
    call i_int(3, '*', '200000001*1')
    call i_int(3, '*', '200000000*1')
    call i_int(3, '*', '2*1 200000001*2')
    call i_int(3, '*', '0*1')
    ! descriptors that cannot be obeyed on input either
    call i_int(1, '(I3.5)', '  1')
    call i_int(1, '(G3)', '  1')
    call i_int(1, '(G3.1)', '  1')
  end subroutine
  ! ---- reads with blank='zero', mixed integer and real items -------------------
  subroutine i_pat(ub, pat, fmt, recs)
    integer, intent(in) :: ub
    character(len=*), intent(in) :: pat, fmt, recs
    integer :: iv(8), su, ios, k, ni, nr
    real(4) :: rv(12)
    character(len=:), allocatable :: line
    iv = -99
    rv = -99.0
    open(newunit=su, status='scratch')
    call put_records(su, recs)
    select case (pat)
    case ('I')
      read(su, fmt, blank='zero', iostat=ios) iv(1)
    case ('F')
      read(su, fmt, blank='zero', iostat=ios) rv(1)
    case ('IIIFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1:3), rv(1:2)
    case ('IFFFFFFFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1), rv(1:8)
    case ('IIIFFIFFFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1:3), rv(1:2), iv(4), rv(3:6)
    case ('IIIIFFFFFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1:4), rv(1:6)
    case ('IFFFFFFFFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1), rv(1:9)
    case ('IIIIFFIFFFF')
      read(su, fmt, blank='zero', iostat=ios) iv(1:4), rv(1:2), iv(5), rv(3:6)
    case default
      stop 'unknown item pattern'
    end select
    close(su)
    line = pat // '|' // fmt // '|' // recs // '|' // trim(status_of(ios)) // '|'
    ni = 0
    nr = 0
    do k = 1, len(pat)
      if (pat(k:k) == 'I') then
        ni = ni + 1
        line = line // itxt(int(iv(ni), 8)) // '|'
      else
        nr = nr + 1
        line = line // h4(rv(nr)) // '|'
      end if
    end do
    write(ub, '(a)') line
  end subroutine

  ! The fixed-column layouts of single-crystal reflection files and the
  ! formats such files carry in their headers (read at run time): implied
  ! decimals, blanks as zeros inside fields, records cut short.
  subroutine blank_zero_inputs()
    integer :: ub
    open(newunit=ub, file='input_blank_cases.txt', status='replace')
    call i_pat(ub, 'I', '(I5)', ' 4 2 ')
    call i_pat(ub, 'I', '(BN,I5)', ' 4 2 ')
    call i_pat(ub, 'I', '(I5)', '   12')
    call i_pat(ub, 'I', '(I5)', '12   ')
    call i_pat(ub, 'I', '(I5)', '-1 2 ')
    call i_pat(ub, 'I', '(I6)', ' 12')
    call i_pat(ub, 'I', '(I6)', ' 12 ')
    call i_pat(ub, 'I', '(I5)', '     ')
    call i_pat(ub, 'F', '(F8.2)', '  12345 ')
    call i_pat(ub, 'F', '(F8.2)', '1 2')
    call i_pat(ub, 'F', '(F8.2)', ' 1.5    ')
    call i_pat(ub, 'F', '(F8.2)', ' 1.5E 2 ')
    call i_pat(ub, 'F', '(F4.0)', ' 12 ')
    call i_pat(ub, 'F', '(F4.0)', '  12')
    call i_pat(ub, 'F', '(F8.0)', '   12345')
    call i_pat(ub, 'F', '(F7.3)', '  -1000')
    call i_pat(ub, 'F', '(F7.3)', ' - 1 5 ')
    ! ShelX-like (3i4,2f8.2)
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '   1   2   3  123.45    1.23')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '  -1  12-123   12345     123')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '   1   2   3  -12.50    0.00')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '  1   2   3   12.50 1.0')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '   1   2   3    12.5')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '   0   0   0')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '  1a   2   3   12.00    1.00')
    call i_pat(ub, 'IIIFF', '(3i4,2f8.2)', '   1   2   3   1.2.3    1.00')
    ! COLL5, two lines per reflection (i6,3f7.3,2f10.2,3f8.2)
    call i_pat(ub, 'IFFFFFFFF', '(i6,3f7.3,2f10.2,3f8.2)', &
      '  1234  1.000  2.000 -3.000   1234.56     12.34   12.34   45.67   90.00~   0.0   0.0')
    call i_pat(ub, 'IFFFFFFFF', '(i6,3f7.3,2f10.2,3f8.2)', &
      '  1234   1000   2000  -3000    123456      1234    1234    4567    9000')
    call i_pat(ub, 'IFFFFFFFF', '(i6,3f7.3,2f10.2,3f8.2)', '    12  0.5    1      2')
    ! the refinement program's intensity file (3i4,2F14.4,i5,4f8.2)
    call i_pat(ub, 'IIIFFIFFFF', '(3i4,2F14.4,i5,4f8.2)', &
      '   1   2   3     1234.5678       12.3456    1   12.34   56.78   90.12  180.00 <- Dubious reflection')
    call i_pat(ub, 'IIIFFIFFFF', '(3i4,2F14.4,i5,4f8.2)', '   1   2   3      12345678        123456    1    1234')
    call i_pat(ub, 'IIIFFIFFFF', '(3i4,2F14.4,i5,4f8.2)', '   1   2   3    -1.0000        0.0000    2')
    ! COLL5, one line, integer indices (i6,3i4,2f10.2,4f8.2)
    call i_pat(ub, 'IIIIFFFFFF', '(i6,3i4,2f10.2,4f8.2)', &
      '   101   1   2   3   1234.56     12.34   24.68   12.34   45.67   90.00')
    call i_pat(ub, 'IIIIFFFFFF', '(i6,3i4,2f10.2,4f8.2)', &
      '   101   1  -2   3    123456      1234    2468    1234   -4567       0')
    ! COLL5, one line, real indices (i6,3f6.2,f8.0,f4.0,4f8.2)
    call i_pat(ub, 'IFFFFFFFFF', '(i6,3f6.2,f8.0,f4.0,4f8.2)', &
      '   101  1.00  2.00 -3.00   12345  12   24.68   12.34   45.67   90.00')
    call i_pat(ub, 'IFFFFFFFFF', '(i6,3f6.2,f8.0,f4.0,4f8.2)', &
      '   101   100   200  -300  12345.  12.   24.68   12.34   45.67   90.00')
    call i_pat(ub, 'IFFFFFFFFF', '(i6,3f6.2,f8.0,f4.0,4f8.2)', '   101  0.50  0.00  0.00     250   5')
    ! four-circle (i4,3f6.2,2f10.2,4f8.2)
    call i_pat(ub, 'IFFFFFFFFF', '(i4,3f6.2,2f10.2,4f8.2)', &
      '  11  1.00  2.00  3.00   1234.56     12.34   24.68   12.34   45.67   90.00')
    call i_pat(ub, 'IFFFFFFFFF', '(i4,3f6.2,2f10.2,4f8.2)', &
      '  11   1 0 2 0 0 3 0    123456      1234    2468    1234    4567    9000')
    ! formats of the kind a diffractometer file declares in its header
    call i_pat(ub, 'IIIFFIFFFF', '(3i5,2f12.2,i5,4f10.5)', &
      '    1    2    3     1234.56       12.34    1   1.23456  45.12345   0.98765   1.50000')
    call i_pat(ub, 'IIIFFIFFFF', '(3I5,2F12.2,I5,F10.5,F10.4,2F10.5)', &
      '    1   -2    3      123456        1234    7    123456   4512345     98765    150000')
    call i_pat(ub, 'IIIIFFIFFFF', '(4i5,2f12.2,i5,4f10.5)', &
      '    1    2    3    2     1234.56       12.34    1   1.23456  45.12345   0.98765   1.50000')
    call i_pat(ub, 'IIIFFIFFFF', '(3i5,2f12.2,i5,4f10.5)', '    0    0    0')
    call i_pat(ub, 'IIIFFIFFFF', '(3i5,2f12.2,i5,4f10.5)', '# comment line')
    close(ub)
  end subroutine
end program fortio_reference
