! What a typed dialog field reads as: one list-directed read of the field's text (an
! internal file of 256 characters) into a REAL(4) and into an INTEGER, as the plotting
! program's dialogs read their edit fields.  One line per text and kind:
!   kind|status|value|text        (status 0 read, value the setting after the read,
!                                  starting from -7; status not 0: the setting is kept)
program plotvue_field_reads
  implicit none
  character(len=256) :: texts(16)
  integer :: k
  texts = [character(len=256) :: '2.5', '   ', '', ' 2.5 , 7', '2.5,', ',', ',3', '/', &
           '2.5/', ' / 3', '1e2', '3 deg.', 'abc', '1.5.2', '-0.25', '12*']
  open(10, file='plotvue_field_reads.txt', status='replace')
  do k = 1, size(texts)
    call one(texts(k))
  end do
  close(10)
contains
  subroutine one(text)
    character(len=*), intent(in) :: text
    real :: r
    integer :: i, st
    r = -7.0
    read(text, *, iostat=st) r
    if (st > 0) st = 1
    write(10, '(a,"|",i0,"|",g0,"|",a)') 'real', st, r, trim(text)
    i = -7
    read(text, *, iostat=st) i
    if (st > 0) st = 1
    write(10, '(a,"|",i0,"|",i0,"|",a)') 'integer', st, i, trim(text)
  end subroutine
end program
