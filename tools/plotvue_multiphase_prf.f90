! Profile files of many phases for the plotting program's reader tests, written with the
! records of the refinement program's profile layouts by gfortran's own formatted output:
!   multi16_tab.prf   tab layout, 16 phases (the counts in two records), one reflection per
!                     phase, each phase's marks in a row of its own (-(phase-1)*trunc(ymax/16)),
!                     phase 9 with one propagation vector
!   multi9_3111.prf   compact layout, 9 phases (counts 8 + 8 I5 fields, then 1 + 1), the
!                     packed codes of phases 1 to 9 (negative from phase 9 on)
!   multi16_3111.prf  compact layout, 16 phases: the code of phase 16 needs 11 characters and
!                     its I10 field holds asterisks
! Build and run: gfortran -o multiphase tools/plotvue_multiphase_prf.f90 && ./multiphase
program multiphase
  implicit none
  call tab16()
  call compact(9, 'multi9_3111.prf')
  call compact(16, 'multi16_3111.prf')
contains
  integer function code(phase, h, k, l)
    integer, intent(in) :: phase, h, k, l
    integer :: q, s
    s = 1
    q = phase
    if (phase > 8) then
      s = -1
      q = phase - 8
    end if
    code = s * ((((8 * q) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128))
  end function

  subroutine tab16()
    character(len=1), parameter :: t = char(9)
    integer :: i, p, counts(16), vectors(16), tick
    real :: ymax
    open(10, file='multi16_tab.prf', status='replace')
    write(10, '(a)') ' Sixteen phases'
    write(10, '(i3,i7,5f12.5,i5)') 16, 20, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0
    counts = 1
    vectors = 0
    vectors(9) = 1
    write(10, '(100i5)') counts(1:8), vectors(1:8)
    write(10, '(100i5)') counts(9:16), vectors(9:16), 0
    write(10, '(3f10.5)') 0.5, 0.0, 0.5
    write(10, '(a)') ' 2Theta'//t//'Yobs'//t//'Ycal'//t//'Yobs-Ycal'//t//'Backg'//t//'Posr'//t//'(hkl)'//t//'K'
    ymax = 1000.0
    do i = 1, 20
      write(10, '(f12.4,4(a,f8.2))') 10.0 + i, t, 50.0 * i, t, 49.0 * i, t, 1.0 * i - 250.0, t, 10.0
    end do
    tick = int(ymax * 0.0625)
    do p = 1, 16
      write(10, '(f12.4,a,i8,a,3i3,a,i3)') 10.5 + p, t//repeat(' ', 8)//t//repeat(' ', 8)//t//repeat(' ', 8)//t// &
        repeat(' ', 8)//t, -(p - 1) * tick, t//'(', p, 0, -p, ')'//t, merge(1, 0, p == 9)
    end do
    close(10)
  end subroutine

  subroutine compact(nphase, name)
    integer, intent(in) :: nphase
    character(len=*), intent(in) :: name
    integer :: i, p, counts(16), vectors(16), codes(16), ivk(16)
    real :: yobs(20), ycalc(20), pos(16)
    open(10, file=name, status='replace')
    write(10, '(a)') ' Compact layout of many phases'
    write(10, '(a,f9.4)') '3111   1.0000', 0.0
    write(10, '(2f8.3,f8.6,2i8)') 10.95, 10.0, 0.05, 8, 0
    write(10, '(i3,i7,5f10.5)') nphase, 20, 1.5406, 1.5444, 0.0, 0.0, 0.0
    counts = 1
    vectors = 0
    if (nphase <= 8) then
      write(10, '(100i5)') counts(1:nphase), vectors(1:nphase)
    else
      write(10, '(100i5)') counts(1:8), vectors(1:8)
      write(10, '(100i5)') counts(9:nphase), vectors(9:nphase)
    end if
    do i = 1, 20
      yobs(i) = 100.0 + i
      ycalc(i) = 99.0 + i
    end do
    write(10, '(8(f7.2,1x))') yobs
    write(10, '(8(f7.2,1x))') ycalc
    do p = 1, nphase
      codes(p) = code(p, p, 1, -1)
      pos(p) = 10.0 + 0.5 * p
      ivk(p) = 0
    end do
    write(10, '(8i10)') codes(1:nphase)
    write(10, '(10f8.3)') pos(1:nphase)
    write(10, '(i8)') 0
    write(10, '(24i3)') ivk(1:nphase)
    close(10)
  end subroutine
end program
